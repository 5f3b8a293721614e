#include "kvlnrpttrace.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#include "corekiterr.h"
#include "corekitrot.h"
#include "corekittrc.h"
#include "kvlnrpthosts.h"
#include "kvlnrptinput.h"
#include "kvlnrptonce.h"
#include "kvlnrpttail.h"
#include "kvlnrptzone.h"

namespace kvreport {

const char* const kLiveTraceNames[2] = {TraceFormat::OLDER_TRACE_NAME, TraceFormat::NEWER_TRACE_NAME};

namespace {

using Err = CKvToolException;

const char* const kComponent = TraceFormat::MONITOR_COMPONENT;
const char* const kOperatingSystem = TraceFormat::MONITOR_OS_NAME;
constexpr int kMaxLiveReads = 3;
// A piece is cut where kvlnscan's longest line would cut it, so that no
// host's name takes more room than that.
constexpr std::size_t kMaxPiece = kMaxLineLength;

// One file of a read, and how many records the first pass found in it, if it
// read it: the second pass reads no more, so that records the monitor adds
// meanwhile do not reach past the window.
struct TraceFile {
    std::string path;
    bool live = false;
    bool counted = false;  // by the first pass
    std::uint64_t records = 0;
};

// A record's time as the monitor wrote it, also when it is no real one.
std::string writtenTime(const TraceTimestamp& t) {
    char text[64];
    std::snprintf(text, sizeof(text), "%04u/%02u/%02u %02u:%02u:%02u:%03u", t.year, t.month, t.day, t.hour, t.minute,
                  t.second, t.millisecond);
    return text;
}

std::string systemError(int error) { return std::strerror(error); }

// Where a record begins, for a message about it.
struct RecordPlace {
    const std::string* path;
    std::uint64_t offset;

    [[noreturn]] void fail(const std::string& what) const {
        throw InputError(*path + ": record at byte " + std::to_string(offset) + ": " + what);
    }
};

// What a failure of the reader means to the user. A damaged record is named
// by where it begins in the file.
[[noreturn]] void failRead(const std::string& path, const Err& e, std::uint64_t offset) {
    const RecordPlace record{&path, offset};
    switch (e.getType()) {
    case Err::SYS_MEMORY:
        throw std::bad_alloc();
    case Err::FILE_TYPE:
        throw InputError(path + ": not a trace of the monitor: it does not begin with the 36-byte header of a " +
                         kComponent + " trace of " + kOperatingSystem);
    case Err::FILE_ETC:
        record.fail("damaged: no \"END\" after its text, so its text length is wrong");
    case Err::FILE_READ:
        if (e.getErrno() == 0) {
            record.fail("damaged: its text runs past the end of the file (is the file cut short?)");
        }
        throw InputError(path + ": cannot read: " + systemError(e.getErrno()));
    case Err::FILE_OPEN:
        throw InputError(path + ": cannot open: " + systemError(e.getErrno() != 0 ? e.getErrno() : EIO));
    case Err::FILE_PATH:
        throw InputError(path + ": cannot open: " + systemError(ENAMETOOLONG));
    default:
        throw InputError(path + ": cannot read: " + systemError(e.getErrno() != 0 ? e.getErrno() : EIO));
    }
}

// One pass over the records of one file.
class RecordPass {
public:
    explicit RecordPass(const TraceFile& file) : file_(file) {
        reader_.setLive(file.live);
        try {
            reader_.initialize(file.path.c_str(), kComponent, kOperatingSystem);
        } catch (Err& e) {
            failRead(file.path, e, 0);
        }
    }

    bool next() {
        try {
            return reader_.nextRecord();
        } catch (Err& e) {
            failRead(file_.path, e, reader_.getRecordOffset());
        }
    }

    const TraceTimestamp& time() const { return reader_.getRecord().timestamp; }
    const char* text() const { return reader_.getText(); }
    bool isText() const { return reader_.getRecord().kind == TraceFormat::KIND_TEXT; }
    RecordPlace place() const { return {&file_.path, reader_.getRecordOffset()}; }

private:
    const TraceFile& file_;
    CKvTraceReader reader_;
};

// Turns records' times into milliseconds on the calendar, and with a zone
// into instants. Most records fall on the day of the one before, whose start
// is kept.
class RecordTimes {
public:
    explicit RecordTimes(const Zone* zone) : zone_(zone) {}

    LocalTime of(const TraceTimestamp& t, const RecordPlace& place) {
        if (t.year != year_ || t.month != month_ || t.day != day_) {
            const std::optional<Millis> start = dayStart(t.year, t.month, t.day);
            if (!start) {
                failTime(t, place);
            }
            year_ = t.year;
            month_ = t.month;
            day_ = t.day;
            dayStart_ = *start;
        }
        const std::optional<Millis> time = timeOfDay(t.hour, t.minute, t.second, t.millisecond);
        if (!time) {
            failTime(t, place);
        }
        return inZone(dayStart_ + *time, place);
    }

private:
    [[noreturn]] static void failTime(const TraceTimestamp& t, const RecordPlace& place) {
        place.fail("invalid time " + writtenTime(t) + ", not a real date and time");
    }

    LocalTime inZone(Millis written, const RecordPlace& place) const {
        const std::optional<LocalTime> time = resolveIn(zone_, written);
        if (!time) {
            place.fail(skippedTimeText(*zone_, written));
        }
        return *time;
    }

    const Zone* zone_;
    unsigned year_ = 0, month_ = 0, day_ = 0;
    Millis dayStart_ = 0;
};

// "a, b" for the files of a read.
std::string namesOf(const std::vector<TraceFile>& files) {
    std::string names;
    for (const TraceFile& file : files) {
        names += (names.empty() ? "" : ", ") + file.path;
    }
    return names;
}

// The first pass finds where the window ends: at the last record of text of
// the newest file that holds one. It reads the files from the newest back,
// each whole, and stops at the first that holds a record of text; it notes
// how many records each file it read holds. Nothing when no file holds one.
std::optional<LocalTime> windowEnd(std::vector<TraceFile>& files, const Zone* zone) {
    for (auto file = files.rbegin(); file != files.rend(); ++file) {
        RecordPass pass(*file);
        std::optional<std::pair<TraceTimestamp, RecordPlace>> last;
        for (file->records = 0; pass.next(); ++file->records) {
            if (pass.isText()) {
                last.emplace(pass.time(), pass.place());
            }
        }
        file->counted = true;
        if (last) {
            return RecordTimes(zone).of(last->first, last->second);
        }
    }
    return std::nullopt;
}

// The second pass: the events of each record of text to the host it names.
// The hosts are made at the first record of text, which starts the window.
// It notes the last record of text it read, which ends the window.
class HostsPass {
public:
    HostsPass(std::string name, LocalTime end, const Zone* zone, const ReportPeriod* period, TraceSource& source)
        : name_(std::move(name)), end_(end), zone_(zone), period_(period), source_(source) {}

    void read(const TraceFile& file, std::size_t index) {
        RecordPass pass(file);
        RecordTimes times(zone_);
        for (std::uint64_t read = 0; (!file.counted || read < file.records) && pass.next(); ++read) {
            if (!pass.isText()) {
                ++source_.otherKinds;
                continue;
            }
            ++source_.records;
            lastText_ = {index, pass.place().offset};
            const LocalTime time = times.of(pass.time(), pass.place());
            if (!hosts_) {
                hosts_.emplace(name_, Window{time, end_}, zone_, period_);
                source_.from = time.written;
            }
            addEvent(pass, time);
        }
    }

    // The file and the byte offset of the last record of text read.
    std::optional<std::pair<std::size_t, std::uint64_t>> lastText() const { return lastText_; }

    std::vector<HostFigures> finish() { return hosts_ ? hosts_->takeHosts("trace") : std::vector<HostFigures>(); }

private:
    void addEvent(const RecordPass& pass, const LocalTime& time) {
        const char* text = pass.text();
        const CKvTraceEvent::Kind kind = text != nullptr ? CKvTraceEvent::kindOf(text) : CKvTraceEvent::DATA_NONE;
        if (kind == CKvTraceEvent::DATA_NONE) {
            ++source_.noHostEvent;
            return;
        }
        const std::string_view piece = CKvTraceEvent::pieceOf(text, kind).substr(0, kMaxPiece);
        if (!hosts_->add(time, CKvTraceEvent::eventOf(kind), piece)) {
            pass.place().fail("more than " + std::to_string(FileHosts::kMaxHosts) + " hosts in the traces");
        }
    }

    std::string name_;  // the files, for a period that does not meet them
    LocalTime end_;
    const Zone* zone_;
    const ReportPeriod* period_;
    TraceSource& source_;
    std::optional<FileHosts> hosts_;
    std::optional<std::pair<std::size_t, std::uint64_t>> lastText_;
};

// The last record of text as guessed from the ends of the files, and where
// it ends the window; nothing when there is no guess or its time is none.
struct GuessedEnd {
    LastText record;
    LocalTime end;
};

std::optional<GuessedEnd> guessEnd(const std::vector<TraceFile>& files, const Zone* zone) {
    std::vector<std::string> paths;
    for (const TraceFile& file : files) {
        paths.push_back(file.path);
    }
    const std::optional<LastText> last = guessLastText(paths);
    if (!last) {
        return std::nullopt;
    }
    try {
        return GuessedEnd{*last, RecordTimes(zone).of(last->time, {&files[last->file].path, last->offset})};
    } catch (const InputError&) {
        return std::nullopt;  // the read reports it where it stands
    }
}

// The records of the files to the hosts, in a window that ends at end. With
// a guess of the last record of text, nothing when the read finds another
// one last, or a period that does not meet the guessed window.
std::optional<TraceInputs> readToEnd(const std::vector<TraceFile>& files, const LocalTime& end, const Zone* zone,
                                     const ReportPeriod* asked, const LastText* guess) {
    TraceInputs inputs;
    if (asked != nullptr) {
        inputs.period = *asked;
        if (inputs.period->awaitsEnd()) {
            endPeriodAt(*inputs.period, {end.written, end.later}, zone);
        }
    }
    HostsPass pass(namesOf(files), end, zone, inputs.period ? &*inputs.period : nullptr, inputs.source);
    try {
        for (std::size_t index = 0; index < files.size(); ++index) {
            inputs.source.files.push_back(files[index].path);
            pass.read(files[index], index);
        }
    } catch (const PeriodError&) {
        if (guess == nullptr) {
            throw;
        }
        return std::nullopt;
    }
    if (guess != nullptr && pass.lastText() != std::make_pair(guess->file, guess->offset)) {
        return std::nullopt;
    }
    inputs.source.to = end.written;
    inputs.hosts = pass.finish();
    if (inputs.hosts.empty()) {
        throw InputError(namesOf(files) + ": none of the " + std::to_string(inputs.source.records) +
                         " records of text is a poll, a status change or a link trap of a host");
    }
    inputs.source.hosts = inputs.hosts.size();
    for (HostFigures& host : inputs.hosts) {
        host.name = host.piece;
        host.file.clear();
    }
    return inputs;
}

// The files are read once when the last record of text found from their
// ends proves to be the last one read; else, as when there is no such
// guess, a first pass finds the window's end and a second reads the records.
// A period that ends where the history ends gets the end of these traces.
TraceInputs readFiles(std::vector<TraceFile> files, const Zone* zone, const ReportPeriod* asked,
                      const std::function<void()>& counted = {}) {
    const std::optional<GuessedEnd> guess = guessEnd(files, zone);
    std::optional<LocalTime> end = guess ? std::optional<LocalTime>(guess->end) : windowEnd(files, zone);
    if (counted) {
        counted();
    }
    if (guess) {
        if (std::optional<TraceInputs> inputs = readToEnd(files, guess->end, zone, asked, &guess->record)) {
            return std::move(*inputs);
        }
        end = windowEnd(files, zone);
    }
    if (!end) {
        throw InputError(namesOf(files) + ": no record of the monitor's texts, so there is nothing to report");
    }
    return std::move(*readToEnd(files, *end, zone, asked, nullptr));
}

// A live trace that is not there holds no records, as the monitor may not
// have made it yet; any other failure to look at it is one to report.
bool isThere(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 || errno != ENOENT;
}

std::vector<TraceFile> livePair(const std::string& directory) {
    std::vector<TraceFile> files;
    for (const char* name : kLiveTraceNames) {
        const std::string path = directory + "/" + name;
        if (isThere(path)) {
            files.push_back({path, true, false, 0});
        }
    }
    if (files.empty()) {
        throw InputError(directory + ": no live trace: neither " + kLiveTraceNames[0] + " nor " + kLiveTraceNames[1] +
                         " is there");
    }
    return files;
}

}  // namespace

TraceInputs readTraceFiles(const std::vector<std::string>& paths, const Zone* zone, const ReportPeriod* period) {
    std::vector<TraceFile> files;
    std::vector<std::string> notes;
    ReadOnce once;
    for (const std::string& path : paths) {
        struct stat status;
        if (::stat(path.c_str(), &status) != 0) {
            throw InputError(path + ": cannot open: " + systemError(errno));
        }
        // A pipe's records could not be read again, and opening one may wait.
        if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
            throw InputError(path + ": cannot read: not a regular file (a pipe or a device is no trace file)");
        }
        if (once.first(path, status.st_dev, status.st_ino, notes)) {
            files.push_back({path, false, false, 0});
        }
    }
    TraceInputs inputs = readFiles(files, zone, period);
    inputs.notes = std::move(notes);
    return inputs;
}

// The pair is noted before each read and looked at after it: when the
// monitor rotated it meanwhile, what was read may hold records twice and the
// older ones not at all, or end in what looks like damage.
TraceInputs readLiveTraces(const std::string& directory, const Zone* zone, const ReportPeriod* period,
                           const LiveReadPoint& point) {
    const std::string newer = directory + "/" + kLiveTraceNames[1];
    const std::string older = directory + "/" + kLiveTraceNames[0];
    for (int read = 1; read <= kMaxLiveReads; ++read) {
        const CKvRotationCheck rotation(newer.c_str(), older.c_str());
        std::optional<TraceInputs> inputs;
        const auto reached = [&point, read](const char* name) {
            if (point) {
                point(name, read);
            }
        };
        try {
            inputs = readFiles(livePair(directory), zone, period, [&reached] { reached("counted"); });
        } catch (const InputError&) {
            if (!rotation.hasRotated()) {
                throw;
            }
        }
        reached("read");
        if (inputs && !rotation.hasRotated()) {
            return std::move(*inputs);
        }
    }
    throw InputError(directory + ": the monitor rotated its traces during each of " + std::to_string(kMaxLiveReads) +
                     " reads; try again");
}

}  // namespace kvreport
