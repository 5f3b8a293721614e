#include "kvlnrptinput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "kvlnrptfd.h"
#include "kvlnrpthosts.h"
#include "kvlnrptonce.h"
#include "kvlnrptzone.h"

namespace kvreport {

namespace {

const std::size_t kReadSize = 1 << 20;
const std::size_t kQuoteLimit = 40;  // characters of a bad value shown in a message

const char kFromPrefix[] = "from [";
const char kToPrefix[] = "] to [";
const char kHeaderShape[] = "\"from [YYYY/MM/DD hh:mm:ss:mmm] to [YYYY/MM/DD hh:mm:ss:mmm] HOST (VERSION)\"";

std::string systemError(int error) { return std::strerror(error); }

bool isDigits(const char* text, std::size_t length, bool hex) {
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!(hex ? std::isxdigit(c) : std::isdigit(c))) {
            return false;
        }
    }
    return length > 0;
}

// The columns a CSV form may hold besides the date-time and the text are the
// monitor's numbers, in decimal with a sign or as "0x" and hexadecimal; a
// record text is never one of those.
bool isNumberColumn(const char* text, std::size_t length) {
    if (length > 2 && text[0] == '0' && text[1] == 'x') {
        return isDigits(text + 2, length - 2, true);
    }
    if (length > 1 && text[0] == '-') {
        return isDigits(text + 1, length - 1, false);
    }
    return isDigits(text, length, false);
}

std::string quoted(const char* text, std::size_t length) {
    if (length > kQuoteLimit) {
        return "\"" + std::string(text, kQuoteLimit) + "...\"";
    }
    return "\"" + std::string(text, length) + "\"";
}

// The path as one word of a shell command line, for a command the user may
// copy: bare when no shell gives any of its characters a meaning, else in
// single quotes; a name that begins with "-" gets "./", so that no command
// takes it for an option.
std::string shellWord(const std::string& path) {
    std::string word = !path.empty() && path[0] == '-' ? "./" + path : path;
    if (word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-./+,:@%=") ==
        std::string::npos) {
        return word;
    }
    std::string quoted = "'";
    for (char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Hands out the lines of a file without their line feeds, from a buffer of
// a fixed size; a line may be at most kMaxLineLength characters long.
class LineReader {
public:
    enum Result { LINE, END, TOO_LONG, NO_FINAL_FEED };

    LineReader(const std::string& path, int fd) : path_(path), fd_(fd), buffer_(new char[kReadSize]) {}

    Result next(const char*& line, std::size_t& length) {
        for (;;) {
            const char* feed = static_cast<const char*>(std::memchr(buffer_.get() + begin_, '\n', end_ - begin_));
            if (feed != nullptr) {
                line = buffer_.get() + begin_;
                length = static_cast<std::size_t>(feed - line);
                begin_ += length + 1;
                return length > kMaxLineLength ? TOO_LONG : LINE;
            }
            if (end_ - begin_ > kMaxLineLength) {
                return TOO_LONG;
            }
            if (atEnd_) {
                return begin_ == end_ ? END : NO_FINAL_FEED;
            }
            fill();
        }
    }

    // The lines again from offset on, as a reader freshly made there.
    void restartAt(off_t offset) {
        if (::lseek(fd_, offset, SEEK_SET) != offset) {
            throw InputError(path_ + ": cannot read it twice, as a header with an empty end of the window needs: " +
                             systemError(errno));
        }
        begin_ = end_ = 0;
        atEnd_ = false;
    }

private:
    void fill() {
        std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
        ssize_t count;
        do {
            count = ::read(fd_, buffer_.get() + end_, kReadSize - end_);
        } while (count < 0 && errno == EINTR);
        if (count < 0) {
            throw InputError(path_ + ": cannot read: " + systemError(errno));
        }
        atEnd_ = count == 0;
        end_ += static_cast<std::size_t>(count);
    }

    const std::string& path_;
    int fd_;
    std::unique_ptr<char[]> buffer_;
    std::size_t begin_ = 0, end_ = 0;
    bool atEnd_ = false;
};

class HostFileReader {
public:
    HostFileReader(const std::string& path, int fd, const Zone* zone) : path_(path), lines_(path, fd), zone_(zone) {}

    std::vector<HostFigures> read(const ReportPeriod* period) {
        const Window window = readWindow();
        // A line that the pass for the window could not read ends the read
        // below with its own message, which the period's check must not
        // forestall with one about a window that line left unknown.
        FileHosts hosts(path_, window, zone_, ends_.unread ? nullptr : period);
        if (ends_.from || ends_.to) {
            lines_.restartAt(static_cast<off_t>(2 * (headerLength_ + 1)));
            lineNumber_ = 2;
        }
        const char* line;
        std::size_t length;
        while (nextLine(line, length)) {
            readRecord(hosts, line, length);
        }
        return hosts.finish(form_ == Form::MSG ? "MSG" : form_ == Form::CSV ? "CSV" : "");
    }

    Window readWindow() {
        const HeaderWindow header = readHeader();
        return header.from && header.to ? Window{*header.from, *header.to} : takeEmptyEnds(header);
    }

    // For the console: how the window got the ends its header left empty;
    // empty when it gave both.
    std::string windowNote() const {
        if (!ends_.from && !ends_.to) {
            return "";
        }
        const std::string from = formatDateTime(ends_.window.from.written),
                          to = formatDateTime(ends_.window.to.written);
        const std::string taken = !ends_.from ? "it ends at the last record line, " + to
                                  : !ends_.to ? "it starts at the first record line, " + from
                                              : "it runs from the first record line to the last, " + from + " to " + to;
        return path_ + ": the header gives " + missingEnds() + "; " + taken;
    }

private:
    enum class Form { UNKNOWN, MSG, CSV };

    // The window as line 1 gives it: an end written "[]" is left empty.
    struct HeaderWindow {
        std::optional<LocalTime> from, to;
    };

    // The times of the record lines that give the window the ends its header
    // left empty.
    struct RecordEnds {
        std::optional<LocalTime> first, last;
        bool any = false;     // a record line follows the header
        bool broken = false;  // a line the line reader refuses
    };

    // The window of a header that leaves an end empty, and how it was found.
    struct TakenEnds {
        bool from = false, to = false;  // taken from the record lines
        bool unread = false;            // the line to give an end cannot be read
        Window window;
    };

    [[noreturn]] void failAt(std::uint64_t lineNumber, const std::string& message) const {
        throw InputError(path_ + ":" + std::to_string(lineNumber) + ": " + message);
    }

    [[noreturn]] void fail(const std::string& message) const { failAt(lineNumber_, message); }

    bool nextLine(const char*& line, std::size_t& length) {
        const LineReader::Result result = lines_.next(line, length);
        ++lineNumber_;
        switch (result) {
        case LineReader::END:
            return false;
        case LineReader::TOO_LONG:
            fail("line longer than " + std::to_string(kMaxLineLength) + " characters");
        case LineReader::NO_FINAL_FEED:
            fail("the last line has no line feed (is the file cut short?)");
        case LineReader::LINE:
            break;
        }
        if (length > 0 && line[length - 1] == '\r') {
            fail("line ends in a carriage return and a line feed (DOS line ends); convert it: sed -i 's/\\r$//' " +
                 shellWord(path_));
        }
        if (std::memchr(line, '\0', length) != nullptr) {
            fail("line holds a NUL byte");
        }
        return true;
    }

    Millis dateTime(const char* text, std::size_t length) {
        const std::optional<Millis> time = times_.parse(text, length);
        if (!time) {
            fail("invalid date-time " + quoted(text, length) + ", expected a real \"YYYY/MM/DD hh:mm:ss:mmm\"");
        }
        return *time;
    }

    // A time as written, with the instants it stands for in the zone;
    // nothing for a time that the zone's clocks skip.
    std::optional<LocalTime> resolved(Millis written) const { return resolveIn(zone_, written); }

    LocalTime inZone(Millis written) const {
        const std::optional<LocalTime> time = resolved(written);
        if (!time) {
            fail(skippedTimeText(*zone_, written));
        }
        return *time;
    }

    LocalTime headerTime(const char* line, std::size_t length, std::size_t offset) {
        if (!beginsLikeDateTime(line + offset, length - offset)) {
            fail(std::string("malformed header: expected ") + kHeaderShape);
        }
        return inZone(dateTime(line + offset, kDateTimeLength));
    }

    // The length of the end of the window that begins at offset: a
    // date-time, or none where kvlnscan found no record to take it from.
    static std::size_t endLength(const char* line, std::size_t length, std::size_t offset) {
        return offset < length && line[offset] == ']' ? 0 : kDateTimeLength;
    }

    std::optional<LocalTime> headerEnd(const char* line, std::size_t length, std::size_t offset,
                                       std::size_t endLength) {
        return endLength == 0 ? std::nullopt : std::optional<LocalTime>(headerTime(line, length, offset));
    }

    HeaderWindow readHeader() {
        const char* line;
        std::size_t length;
        if (!nextLine(line, length)) {
            fail("missing header: the file is empty");
        }
        const std::size_t fromAt = sizeof(kFromPrefix) - 1;
        const std::size_t fromLength = endLength(line, length, fromAt);
        const std::size_t toAt = fromAt + fromLength + sizeof(kToPrefix) - 1;
        const std::size_t toLength = endLength(line, length, toAt);
        const std::size_t hostAt = toAt + toLength + 2;
        if (length < hostAt + 3 || std::memcmp(line, kFromPrefix, fromAt) != 0 ||
            std::memcmp(line + fromAt + fromLength, kToPrefix, toAt - fromAt - fromLength) != 0 ||
            std::memcmp(line + toAt + toLength, "] ", 2) != 0 || line[length - 1] != ')' ||
            std::string(line + hostAt, length - hostAt).find(" (") == std::string::npos) {
            fail(std::string("malformed header: expected ") + kHeaderShape);
        }
        HeaderWindow window;
        window.from = headerEnd(line, length, fromAt, fromLength);
        window.to = headerEnd(line, length, toAt, toLength);
        readRule(length);
        headerLength_ = length;
        return window;
    }

    // What the header leaves empty, in words.
    const char* missingEnds() const {
        return !ends_.from ? "no end of the window (\"to []\")"
               : !ends_.to ? "no start of the window (\"from []\")"
                           : "neither end of the window (\"from [] to []\")";
    }

    // A header that leaves an end of the window empty takes it from the
    // record lines: "from" from the first line's time, "to" from the last
    // line's. A pass over the lines finds them before the models, which need
    // the window, are made; any fault of a line is left to the real read.
    Window takeEmptyEnds(const HeaderWindow& header) {
        ends_.from = !header.from;
        ends_.to = !header.to;
        const RecordEnds records = recordEnds(ends_.to);
        if (!records.any) {
            failAt(1, std::string("the header gives ") + missingEnds() + " and the file holds no record line");
        }
        const std::optional<LocalTime> from = ends_.from ? records.first : header.from;
        const std::optional<LocalTime> to = ends_.to ? records.last : header.to;
        ends_.unread = records.broken || !from || !to;
        // An end that no line gave is never used: the real read fails on
        // that line. Till then the window is empty at its other end.
        ends_.window.from = from.value_or(to.value_or(LocalTime(0)));
        ends_.window.to = to.value_or(ends_.window.from);
        return ends_.window;
    }

    // The times of the first record line and, when asked, of the last one,
    // each as the real read takes it; nothing for a line it cannot read.
    // The lines in between are passed over unread.
    RecordEnds recordEnds(bool needLast) {
        RecordEnds ends;
        char last[kDateTimeLength + 1];
        std::size_t lastLength = 0;
        const char* line;
        std::size_t length;
        for (;;) {
            const LineReader::Result result = lines_.next(line, length);
            if (result == LineReader::END) {
                break;
            }
            if (result != LineReader::LINE) {
                ends.any = ends.broken = true;
                return ends;
            }
            if (!ends.any) {
                ends.any = true;
                ends.first = recordTime(line, length);
                if (!needLast) {
                    return ends;
                }
            }
            lastLength = std::min(length, sizeof(last));
            std::memcpy(last, line, lastLength);
        }
        if (ends.any) {
            ends.last = recordTime(last, lastLength);
        }
        return ends;
    }

    // The time of a record line by readRecord's rules, on at most the
    // date-time and the character after it: nothing where they fail.
    std::optional<LocalTime> recordTime(const char* line, std::size_t length) {
        const std::optional<Millis> time = times_.parse(line, dateTimeLength(line, length));
        return time ? resolved(*time) : std::nullopt;
    }

    static std::size_t dateTimeLength(const char* line, std::size_t length) {
        const char* comma = static_cast<const char*>(std::memchr(line, ',', length));
        return comma != nullptr ? static_cast<std::size_t>(comma - line) : length;
    }

    void readRule(std::size_t headerLength) {
        const char* line;
        std::size_t length;
        if (!nextLine(line, length)) {
            fail("missing header: no row of \"-\" after line 1");
        }
        if (length != headerLength || std::string(line, length).find_first_not_of('-') != std::string::npos) {
            fail("malformed header: expected a row of \"-\" as long as line 1");
        }
    }

    // A record line: its date-time, then what follows the first ",", without
    // the closing ",". Only a line that kvlnscan cut to its longest length
    // may lack the closing ",".
    void readRecord(FileHosts& hosts, const char* line, std::size_t length) {
        const std::size_t fieldLength = dateTimeLength(line, length);
        if (!beginsLikeDateTime(line, fieldLength)) {
            fail("no date-time column: the line does not begin with \"YYYY/MM/DD hh:mm:ss:mmm,\"");
        }
        const LocalTime time = inZone(dateTime(line, fieldLength));
        if (fieldLength >= length - 1) {
            fail("no text column: the line holds the date-time alone");
        }
        const bool cut = line[length - 1] != ',';
        if (cut && length < kMaxLineLength) {
            fail("line does not end in \",\"");
        }
        const char* rest = line + fieldLength + 1;
        const std::size_t restLength = length - fieldLength - (cut ? 1 : 2);
        if (form_ == Form::UNKNOWN) {
            form_ = isEventLine(rest, restLength) ? Form::MSG : Form::CSV;
        }
        if (form_ == Form::MSG) {
            readEventLine(hosts, time, rest, restLength, cut);
        } else {
            readCsvLine(hosts, time, rest, restLength);
        }
    }

    static bool isEventLine(const char* rest, std::size_t length) {
        const std::size_t width = CKvTraceEvent::LABEL_WIDTH;
        return CKvTraceEvent::eventOfLabel(rest, length) != CKvTraceEvent::EVENT_NONE && length > width &&
               rest[width] == '[';
    }

    void readEventLine(FileHosts& hosts, const LocalTime& time, const char* rest, std::size_t length, bool cut) {
        const bool closed = length > 0 && rest[length - 1] == ']';
        if (!isEventLine(rest, length) || (!closed && !cut)) {
            fail(
                "not an event line of the MSG form: expected one of its six labels and \"[...],\" after the "
                "date-time");
        }
        const std::size_t start = CKvTraceEvent::LABEL_WIDTH + 1;
        addEvent(hosts, time, CKvTraceEvent::eventOfLabel(rest, length),
                 std::string_view(rest + start, length - start - (closed ? 1 : 0)));
    }

    void addEvent(FileHosts& hosts, const LocalTime& time, Event event, std::string_view piece) {
        if (!hosts.add(time, event, piece)) {
            fail("more than " + std::to_string(FileHosts::kMaxHosts) + " hosts in one file");
        }
    }

    // The record text is the last column: the converter turns every comma of
    // a text into ".", so no column holds a comma of its own.
    void readCsvLine(FileHosts& hosts, const LocalTime& time, const char* rest, std::size_t length) {
        const char* lastComma = static_cast<const char*>(memrchr(rest, ',', length));
        const char* text = lastComma != nullptr ? lastComma + 1 : rest;
        char copy[kMaxLineLength + 1];
        const std::size_t textLength = length - static_cast<std::size_t>(text - rest);
        if (isNumberColumn(text, textLength)) {
            fail("no text column: the last column is a number, not a record text");
        }
        std::memcpy(copy, text, textLength);
        copy[textLength] = '\0';
        const CKvTraceEvent::Kind kind = CKvTraceEvent::kindOf(copy);
        if (kind == CKvTraceEvent::DATA_NONE) {
            hosts.addOther(time);
            return;
        }
        CKvTraceEvent::cutPiece(copy, kind);
        addEvent(hosts, time, CKvTraceEvent::eventOf(kind), copy);
    }

    const std::string& path_;
    LineReader lines_;
    std::uint64_t lineNumber_ = 0;
    std::size_t headerLength_ = 0;
    TakenEnds ends_;
    Form form_ = Form::UNKNOWN;
    DateTimeReader times_;
    const Zone* zone_;
};

int openInput(const std::string& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        throw InputError(path + ": cannot open: " + systemError(errno));
    }
    return fd;
}

void requireStatus(const std::string& path, int fd, struct stat& status) {
    if (::fstat(fd, &status) != 0) {
        throw InputError(path + ": cannot read: " + systemError(errno));
    }
}

}  // namespace

Inputs readInputFiles(const std::vector<std::string>& paths, const Zone* zone, const ReportPeriod* period) {
    Inputs inputs;
    ReadOnce once;
    for (const std::string& path : paths) {
        FileDescriptor file(openInput(path));
        struct stat status;
        requireStatus(path, file.get(), status);
        if (!once.first(path, status.st_dev, status.st_ino, inputs.notes)) {
            continue;
        }
        HostFileReader reader(path, file.get(), zone);
        std::vector<HostFigures> hosts = reader.read(period);
        for (const std::string& note : {reader.windowNote(), heldHostsNote(hosts)}) {
            if (!note.empty()) {
                inputs.notes.push_back(note);
            }
        }
        std::move(hosts.begin(), hosts.end(), std::back_inserter(inputs.hosts));
    }
    return inputs;
}

PeriodEdge historiesEnd(const std::vector<std::string>& paths, const Zone* zone) {
    PeriodEdge end = kOpenStart;
    for (const std::string& path : paths) {
        FileDescriptor file(openInput(path));
        const LocalTime to = HostFileReader(path, file.get(), zone).readWindow().to;
        if (to.later > end.instant) {
            end = {to.written, to.later};
        }
    }
    return end;
}

}  // namespace kvreport
