/*
 * Turns the trace descriptions into exact bytes and gets them to disk, and generates synthetic
 * traffic to fill them. The render functions build each header in a zero-filled array, put each
 * field at its offset and append text, padding and trailer; renderFile chains them and adds the
 * raw tail. TraceFileWriter owns a fully buffered stdio stream and turns any failed open, write or
 * close into a WriteError. SampleGenerator draws every choice from one SplitMix64 in a fixed
 * order, so a seed fixes the output. writeRecords pulls records from it one by one into one or two
 * files.
 */
#include "kvtracewriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <utility>

#include "lnscancal.h"

namespace kvtrace {

namespace fmt = TraceFormat;

namespace {

// One mebibyte of full buffering, so the many small per-record writes reach the system in large
// blocks.
constexpr std::size_t kWriteBufferSize = 1 << 20;

// Always returns exactly size bytes: a longer value is cut and a shorter one filled, e.g. five
// characters fitted to 8 gives three fill bytes.
std::string fitted(const std::string& value, std::size_t size, char fill = '\0') {
    std::string field = value.substr(0, size);
    field.resize(size, fill);
    return field;
}

// The memcpy can copy field.size bytes because fitted returns exactly that many, whatever the
// length of value.
void putText(unsigned char* header, fmt::Field field, const std::string& value) {
    const std::string bytes = fitted(value, field.size);
    std::memcpy(header + field.offset, bytes.data(), field.size);
}

// The unused word is written too, so a test can set it to something other than zero.
void putTimestamp(unsigned char* header, const Timestamp& time) {
    fmt::put16(header, fmt::YEAR, time.year);
    fmt::put16(header, fmt::MONTH, time.month);
    fmt::put16(header, fmt::TIMESTAMP_UNUSED, time.unused);
    fmt::put16(header, fmt::DAY, time.day);
    fmt::put16(header, fmt::HOUR, time.hour);
    fmt::put16(header, fmt::MINUTE, time.minute);
    fmt::put16(header, fmt::SECOND, time.second);
    fmt::put16(header, fmt::MILLISECOND, time.millisecond);
}

// N comes from the array type, so every byte is kept, NULs included; building the string from the
// pointer alone would stop at the first NUL.
template <std::size_t N>
std::string bytesOf(const unsigned char (&header)[N]) {
    return std::string(reinterpret_cast<const char*>(header), N);
}

}  // namespace

// Compares all eight words, unused among them, so timestamps that differ only there are not equal.
bool operator==(const Timestamp& a, const Timestamp& b) {
    return a.year == b.year && a.month == b.month && a.unused == b.unused && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second && a.millisecond == b.millisecond;
}

bool operator!=(const Timestamp& a, const Timestamp& b) { return !(a == b); }

std::size_t paddedTextSize(std::size_t textSize) { return static_cast<std::size_t>(fmt::paddedTextSize(textSize)); }

std::uint32_t storedTextLength(const Record& record) {
    return record.storedTextLength.value_or(static_cast<std::uint32_t>(record.text.size()));
}

std::string renderFileHeader(const FileHeader& header) {
    // Zero-initialised, so any byte that no field covers is written as NUL.
    unsigned char out[fmt::FILE_HEADER_SIZE] = {};
    putText(out, fmt::MAGIC, header.magic);
    putText(out, fmt::COMPONENT_NAME, header.componentName);
    putText(out, fmt::OS_NAME, header.osName);
    return bytesOf(out);
}

std::string renderRecordHeader(const Record& record) {
    // Fields are copied as given; the text length written may be a stored override that disagrees
    // with the text laid out after the header.
    unsigned char out[fmt::RECORD_HEADER_SIZE] = {};
    fmt::put32(out, fmt::MARKER, record.marker);
    fmt::put32(out, fmt::RESERVED04, record.reserved04);
    fmt::put32(out, fmt::WORD08, record.word08);
    putTimestamp(out, record.timestamp);
    fmt::put32(out, fmt::WORD28, record.word28);
    fmt::put32(out, fmt::WORD32, record.word32);
    putText(out, fmt::LABEL, record.label);
    fmt::put32(out, fmt::WORD48, record.word48);
    fmt::put32(out, fmt::KIND, record.kind);
    fmt::put32(out, fmt::TEXT_LENGTH, storedTextLength(record));
    fmt::put32(out, fmt::WORD60, record.word60);
    return bytesOf(out);
}

std::string renderRecord(const Record& record) {
    std::string out = renderRecordHeader(record);
    // A record without text is its header alone, with no padding and no trailer.
    if (record.text.empty()) {
        return out;
    }
    // The pad bytes come from record.padding, e.g. a 41-byte text gets three of them to reach 44;
    // the trailer follows, fitted to kTrailerSize.
    out += fitted(record.text, paddedTextSize(record.text.size()), record.padding);
    out += fitted(record.trailer, kTrailerSize);
    return out;
}

std::string renderFile(const TraceFile& file) {
    std::string out = renderFileHeader(file.header);
    for (const Record& record : file.records) {
        out += renderRecord(record);
    }
    // The tail is appended raw, after the last record and outside any record structure.
    return out + file.tail;
}

std::string zeroTail(std::size_t n) { return std::string(n, '\0'); }

std::string garbageTail(std::size_t n) {
    std::string out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Byte values run from 0xA0 to 0xEF and repeat every 0x50 bytes, so none is NUL.
        out.push_back(static_cast<char>(0xA0 + i % 0x50));
    }
    return out;
}

// ---- Output files ----------------------------------------------------------

TraceFileWriter::TraceFileWriter(const std::string& path)
    : path_(path), buffer_(new char[kWriteBufferSize]), stream_(std::fopen(path.c_str(), "wb")) {
    // A constructor that throws runs no destructor, so fail closes whatever was opened before
    // throwing.
    if (stream_ == nullptr) {
        fail(errno);
    }
    // setvbuf must come before any other operation on the stream; buffer_ is declared before
    // stream_ and is destroyed after the destructor body closes the stream, so the buffer outlives
    // every use.
    if (std::setvbuf(stream_, buffer_.get(), _IOFBF, kWriteBufferSize) != 0) {
        fail(errno);
    }
}

TraceFileWriter::~TraceFileWriter() {
    if (stream_ != nullptr) {
        std::fclose(stream_);
    }
}

void TraceFileWriter::write(const std::string& bytes) {
    if (stream_ == nullptr) {
        fail(EBADF);
    }
    // Cleared so a stale errno from an earlier call is not reported; a short write that sets none
    // is reported as EIO.
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size()) {
        fail(errno != 0 ? errno : EIO);
    }
}

void TraceFileWriter::close() {
    if (stream_ == nullptr) {
        fail(EBADF);
    }
    // The stream is detached before fclose, so neither fail nor the destructor closes it a second
    // time.
    std::FILE* stream = std::exchange(stream_, nullptr);
    errno = 0;
    if (std::fclose(stream) != 0) {
        fail(errno != 0 ? errno : EIO);
    }
}

void TraceFileWriter::fail(int error) {
    if (stream_ != nullptr) {
        std::fclose(std::exchange(stream_, nullptr));
    }
    throw WriteError("cannot write " + path_ + ": " + std::strerror(error));
}

// close() is called explicitly because the destructor swallows errors, and only close reveals
// whether buffered data reached the file.
void writeFile(const std::string& path, const std::string& bytes) {
    TraceFileWriter out(path);
    out.write(bytes);
    out.close();
}

void writeFile(const std::string& path, const TraceFile& file) { writeFile(path, renderFile(file)); }

// ---- Calendar ----------------------------------------------------------------

namespace {

constexpr std::uint64_t kMillisecondsPerDay = CKvCalendar::MS_PER_DAY;

std::int64_t daysFromCivil(const Timestamp& time) {
    return CKvCalendar::daysFromCivil(time.year, time.month, time.day);
}

void civilFromDays(std::int64_t days, Timestamp& time) {
    const CKvCivilDate date = CKvCalendar::civilFromDays(days);
    time.year = static_cast<std::uint16_t>(date.year);
    time.month = static_cast<std::uint16_t>(date.month);
    time.day = static_cast<std::uint16_t>(date.day);
}

// Example: 23:59:59.500 gives 86,399,500.
std::uint64_t millisecondOfDay(const Timestamp& time) {
    return ((time.hour * 60u + time.minute) * 60u + time.second) * 1000ull + time.millisecond;
}

// hour is not wrapped at 24; addMilliseconds passes a value below one day, and parseTimestamp
// passes at most 23:59:59.
void setTimeOfDay(std::uint64_t milliseconds, Timestamp& time) {
    time.millisecond = static_cast<std::uint16_t>(milliseconds % 1000);
    time.second = static_cast<std::uint16_t>(milliseconds / 1000 % 60);
    time.minute = static_cast<std::uint16_t>(milliseconds / 60000 % 60);
    time.hour = static_cast<std::uint16_t>(milliseconds / 3600000);
}

// Reads exactly `width` decimal digits at `pos`.
std::optional<unsigned> digitsAt(const std::string& text, std::size_t pos, std::size_t width) {
    unsigned value = 0;
    for (std::size_t i = pos; i < pos + width; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return value;
}

}  // namespace

// Carries whole days through the day count, e.g. 23:59:59.500 plus 1000 ms gives 86,400,500 since
// midnight: one day forward, at 00:00:00.500.
Timestamp addMilliseconds(const Timestamp& time, std::uint64_t milliseconds) {
    const std::uint64_t sinceMidnight = millisecondOfDay(time) + milliseconds;
    Timestamp result = time;
    civilFromDays(daysFromCivil(time) + static_cast<std::int64_t>(sinceMidnight / kMillisecondsPerDay), result);
    setTimeOfDay(sinceMidnight % kMillisecondsPerDay, result);
    return result;
}

std::optional<Timestamp> parseTimestamp(const std::string& text) {
    // A '0' in the shape marks a digit slot; every other position must match the shape's separator
    // exactly.
    static const char kShape[] = "0000-00-00 00:00:00";
    if (text.size() != sizeof kShape - 1) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (kShape[i] != '0' && text[i] != kShape[i]) {
            return std::nullopt;
        }
    }
    const auto year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2),
               hour = digitsAt(text, 11, 2), minute = digitsAt(text, 14, 2), second = digitsAt(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second) {
        return std::nullopt;
    }
    // Year 0 is rejected, and a day past the month's length for that year, e.g. 31 in a 30-day
    // month, is rejected through CKvCalendar::daysInMonth.
    if (*year == 0 || *month < 1 || *month > 12 || *day < 1 || *day > CKvCalendar::daysInMonth(*year, *month) ||
        *hour > 23 || *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    Timestamp time;
    time.year = static_cast<std::uint16_t>(*year);
    time.month = static_cast<std::uint16_t>(*month);
    time.day = static_cast<std::uint16_t>(*day);
    // Milliseconds are zero and the unused word keeps its default.
    setTimeOfDay(((*hour * 60ull + *minute) * 60 + *second) * 1000, time);
    return time;
}

std::string formatTime(const Timestamp& time) {
    char text[64];
    // Example: hour 8, minute 5, second 0 and millisecond 7 print as 08:05:00:007 after the date.
    std::snprintf(text, sizeof(text), "%04u/%02u/%02u %02u:%02u:%02u:%03u", time.year, time.month, time.day, time.hour,
                  time.minute, time.second, time.millisecond);
    return text;
}

// ---- Command-line values -------------------------------------------------------

namespace {

// Host names and addresses go into texts such as "ICMP: web01(192.0.2.10): ";
// spaces, parentheses and separators in them would change what a reader cuts
// out, and the length caps keep every generated text within its bounds.
constexpr std::size_t kMaxHostName = 32;
constexpr std::size_t kMaxAddress = 45;  // the longest IPv6 text form

// True for an empty text, since it holds no character outside the set.
bool onlyCharacters(const std::string& text, const char* allowed) {
    return text.find_first_not_of(allowed) == std::string::npos;
}

bool isValidHostName(const std::string& name) {
    return !name.empty() && name.size() <= kMaxHostName &&
           onlyCharacters(name, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-");
}

bool isValidAddress(const std::string& address) {
    // Only the character set and length are checked, not the address's structure.
    return !address.empty() && address.size() <= kMaxAddress && onlyCharacters(address, "0123456789ABCDEFabcdef.:");
}

// Always returns at least one piece: "" gives one empty piece and "a,,b" gives "a", "" and "b".
std::vector<std::string> splitAt(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::size_t begin = 0;
    for (std::size_t end; (end = text.find(separator, begin)) != std::string::npos; begin = end + 1) {
        pieces.push_back(text.substr(begin, end - begin));
    }
    pieces.push_back(text.substr(begin));
    return pieces;
}

}  // namespace

bool operator==(const Host& a, const Host& b) { return a.name == b.name && a.address == b.address; }

std::vector<Host> defaultHosts() {
    return {{"web01", "192.0.2.10"},
            {"web02", "192.0.2.11"},
            {"db01", "198.51.100.20"},
            {"mail01", "203.0.113.25"},
            {"gw01", "203.0.113.1"}};
}

// An empty list, a trailing comma or "a=b=c" yields an empty or three-part entry and so rejects
// the whole text; repeated names are accepted.
std::optional<std::vector<Host>> parseHosts(const std::string& text) {
    std::vector<Host> hosts;
    for (const std::string& entry : splitAt(text, ',')) {
        const std::vector<std::string> parts = splitAt(entry, '=');
        if (parts.size() != 2 || !isValidHostName(parts[0]) || !isValidAddress(parts[1])) {
            return std::nullopt;
        }
        hosts.push_back({parts[0], parts[1]});
    }
    return hosts;
}

// Leading zeros are accepted, so "007" gives 7.
std::optional<std::uint64_t> parseCount(const std::string& text) {
    if (text.empty() || !onlyCharacters(text, "0123456789")) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (char digit : text) {
        const auto add = static_cast<std::uint64_t>(digit - '0');
        // Rejects before multiplying: value * 10 + add would exceed the maximum exactly when value
        // exceeds (max - add) / 10.
        if (value > (std::numeric_limits<std::uint64_t>::max() - add) / 10) {
            return std::nullopt;
        }
        value = value * 10 + add;
    }
    return value;
}

// ---- Synthetic traffic ----------------------------------------------------------

SplitMix64::SplitMix64(std::uint64_t seed) : state_(seed) {}

// The state moves by one fixed step per call and the output is mixed from it, so each seed fixes
// the whole sequence.
std::uint64_t SplitMix64::next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t SplitMix64::below(std::uint64_t bound) { return next() % bound; }

// Both ends are included, e.g. between(1, 8) is 1 + below(8), one of 1 to 8.
std::uint64_t SplitMix64::between(std::uint64_t low, std::uint64_t high) { return low + below(high - low + 1); }

namespace {

constexpr std::uint32_t kMonitorProcessId = 4242;
constexpr std::uint32_t kMonitorThreads = 8;
constexpr std::uint32_t kOtherKinds[] = {1, 3, 4, 7};

std::string hostTag(const Host& host) { return host.name + "(" + host.address + ")"; }

std::string zeroPadded(std::uint64_t value, std::size_t width) {
    std::string digits = std::to_string(value);
    return std::string(width > digits.size() ? width - digits.size() : 0, '0') + digits;
}

}  // namespace

// random_ and clock_ read options_, which works because options_ is declared first and so is
// initialised before them.
SampleGenerator::SampleGenerator(SampleOptions options)
    : options_(std::move(options)), random_(options_.seed), clock_(options_.start) {
    // anyHost picks with below(hosts.size()), which needs at least one host.
    if (options_.hosts.empty()) {
        throw std::invalid_argument("a sample needs at least one host");
    }
}

Record SampleGenerator::next() {
    // The first record keeps the start time; each later one moves the clock before anything else
    // is drawn.
    if (sequence_ > 0) {
        clock_ = addMilliseconds(clock_, random_.between(kMinStepMilliseconds, kMaxStepMilliseconds));
    }
    Record record;
    // The marker stays in 1 to 0xFFFFFFFF and is never the zero that ends the records: sequence
    // 0xFFFFFFFE gives 0xFFFFFFFF and the next sequence gives 1 again.
    record.marker = static_cast<std::uint32_t>(sequence_ % 0xFFFFFFFFu) + 1;
    record.word08 = static_cast<std::uint32_t>(sequence_);
    record.timestamp = clock_;
    record.word28 = kMonitorProcessId;
    record.word32 = static_cast<std::uint32_t>(random_.between(1, kMonitorThreads));
    // A percentage of 0 never draws another kind and one of 100 or more always does; records not
    // chosen keep the text kind by default.
    if (random_.below(100) < options_.otherKindsPercent) {
        // Records of other kinds may carry event-like text; a reader must skip
        // them by kind, never by what the text says.
        record.kind = kOtherKinds[random_.below(std::size(kOtherKinds))];
        // Half of these records carry no text, which renders them as a bare header.
        record.text = random_.below(2) == 0 ? std::string() : eventText();
    } else {
        record.text = eventText();
    }
    ++sequence_;
    return record;
}

std::string SampleGenerator::eventText() {
    // Bands of the roll: 40 percent ICMP, 16 host state, 16 link, 14 other host texts and 14
    // without a host.
    const std::uint64_t roll = random_.below(100);
    std::string text;
    if (roll < 40) {
        text = icmpText(anyHost());
    } else if (roll < 56) {
        text = hostStateText(anyHost());
    } else if (roll < 72) {
        text = linkText(anyHost());
    } else if (roll < 86) {
        text = otherHostText(anyHost());
    } else {
        text = hostlessText();
    }
    return withMinimumLength(std::move(text));
}

std::string SampleGenerator::icmpText(const Host& host) {
    const std::string head = pollerPrefix() + "ICMP: " + hostTag(host) + ": ";
    // Drawn before the switch, so the order of draws, and with it every later byte for a seed, is
    // the same whichever case follows.
    const std::string seq = std::to_string(random_.between(1, 65535));
    switch (random_.below(3)) {
    case 0:
        return head + "echo request seq=" + seq + " size=64 ttl=64";
    case 1:
        // Two draws make the round trip, e.g. 12 and 4 give "12.004 ms".
        return head + "echo reply seq=" + seq + " time=" + std::to_string(random_.below(40)) + "." +
               zeroPadded(random_.below(1000), 3) + " ms";
    default:
        return head + "echo request timed out seq=" + seq + " after 1000 ms";
    }
}

std::string SampleGenerator::hostStateText(const Host& host) {
    if (random_.below(2) == 0) {
        return "[C] UP : " + hostTag(host) + ": status changed by poll, down for " +
               std::to_string(random_.between(30, 900)) + " s";
    }
    return "[C] DOWN : " + hostTag(host) + ": no answer for " + std::to_string(random_.between(3, 5)) + " polls";
}

std::string SampleGenerator::linkText(const Host& host) {
    static const char* const kAutoRecovery[] = {"[AR=F]", "[AR=T:1]", "[AR=T:2]"};
    const char* event = random_.below(2) == 0 ? "linkUp" : "linkDown";
    return std::string("[T] - ") + event + ": " + host.name + " " + host.address +
           "( ifIndex=" + std::to_string(random_.between(1, 48)) + " ) " +
           kAutoRecovery[random_.below(std::size(kAutoRecovery))] + " trap from agent";
}

std::string SampleGenerator::otherHostText(const Host& host) {
    switch (random_.below(3)) {
    case 0:
        return "SNMP: " + hostTag(host) + ": sysUpTime=" + std::to_string(random_.between(1000, 99999999)) + " ok";
    case 1:
        return "config: poll interval for " + hostTag(host) + " set to " + std::to_string(random_.between(1, 10) * 30) +
               " s";
    default:
        return "DNS: " + host.name + " resolves to " + host.address + " again";
    }
}

// Some of these come close to the event markers ("ICMP statistics: ",
// "[C] UPDATE : ") without matching them, as real logs do.
std::string SampleGenerator::hostlessText() {
    // The count is the configured host list size, not how many hosts appeared in records.
    const std::string count = std::to_string(options_.hosts.size());
    switch (random_.below(4)) {
    case 0:
        return "poll cycle finished: " + count + " hosts, " + std::to_string(random_.below(4)) + " pending";
    case 1:
        return "scheduler heartbeat: queue=" + std::to_string(random_.below(50)) +
               " workers=" + std::to_string(kMonitorThreads);
    case 2:
        return "ICMP statistics: sent=" + std::to_string(random_.between(100, 99999)) +
               " lost=" + std::to_string(random_.below(100));
    default:
        return "[C] UPDATE : host table reloaded, " + count + " entries";
    }
}

std::string SampleGenerator::pollerPrefix() {
    // A prefix is added only when the draw is 0, one time in three.
    if (random_.below(3) != 0) {
        return "";
    }
    return "poller[" + std::to_string(random_.between(1, kMonitorThreads)) + "] ";
}

// Each pass adds 11 characters, e.g. a 35-character text gets one reference and ends at 46.
std::string SampleGenerator::withMinimumLength(std::string text) {
    while (text.size() < kMinSampleText) {
        text += " ref=" + zeroPadded(random_.below(1000000), 6);
    }
    return text;
}

const Host& SampleGenerator::anyHost() { return options_.hosts[random_.below(options_.hosts.size())]; }

namespace {

// Each file starts with a default file header, even when count is zero.
void writeRecordFile(const std::string& path, const std::function<Record()>& next, std::uint64_t count) {
    TraceFileWriter out(path);
    out.write(renderFileHeader(FileHeader()));
    for (std::uint64_t i = 0; i < count; ++i) {
        out.write(renderRecord(next()));
    }
    out.close();
}

Record demoRecord(std::uint64_t millisecondsAfterStart, std::string text) {
    Record record;
    record.timestamp = addMilliseconds(Timestamp(), millisecondsAfterStart);
    record.text = std::move(text);
    return record;
}

}  // namespace

void writeRecords(const SampleOutput& output, std::uint64_t records, const std::function<Record()>& next) {
    // Example: 200 records with splitAfter 150 give 150 and 50; a splitAfter past the count leaves
    // the second file a bare header. next is called in order across both files, so the second
    // continues the sequence.
    const bool split = !output.secondPath.empty();
    const std::uint64_t firstCount = split ? std::min(output.splitAfter, records) : records;
    writeRecordFile(output.path, next, firstCount);
    if (split) {
        writeRecordFile(output.secondPath, next, records - firstCount);
    }
}

void writeSample(const SampleOptions& options, const SampleOutput& output) {
    SampleGenerator generator(options);
    // The lambda holds the generator by reference, which stays valid because writeRecords returns
    // before generator is destroyed.
    writeRecords(output, options.records, [&generator] { return generator.next(); });
}

std::vector<Record> demoRecords() {
    std::vector<Record> records = {
        demoRecord(0, "poll cycle started: 2 hosts, interval 60 s"),
        demoRecord(250, "ICMP: web01(192.0.2.10): echo request seq=101 size=64 ttl=64"),
        demoRecord(262, "ICMP: web01(192.0.2.10): echo reply seq=101 time=12.004 ms"),
        demoRecord(1500, "ICMP: db01(198.51.100.20): echo request timed out seq=102 after 1000 ms"),
        demoRecord(4500, "[C] DOWN : db01(198.51.100.20): no answer for 3 polls"),
        demoRecord(4750, "[T] - linkDown: db01 198.51.100.20( ifIndex=3 ) [AR=F] trap from agent"),
        demoRecord(5000, "ICMP: web01(192.0.2.10): echo request seq=103 size=64 ttl=64"),
        demoRecord(5000, ""),
        demoRecord(70000, "[T] - linkUp: db01 198.51.100.20( ifIndex=3 ) [AR=T:1] trap from agent"),
        demoRecord(72300, "[C] UP : db01(198.51.100.20): status changed by poll, down for 68 s"),
        demoRecord(90000, "[T] - linkUp: web01 192.0.2.10( ifIndex=2 ) [AR=T:2] trap from agent"),
        demoRecord(120000, "SNMP: web01(192.0.2.10): sysUpTime=8640000 ok"),
        demoRecord(120000, "poll cycle finished: 2 hosts, 0 pending"),
    };
    // Not text records: the first carries an event a reader must still skip,
    // the second is a header without text.
    records[6].kind = 3;
    // These indexes follow the order of the list above; reordering it moves the kinds to other
    // records.
    records[7].kind = 5;
    return records;
}

void writeDemo(const std::string& path) {
    TraceFile file;
    // Written with the default file header and no tail.
    file.records = demoRecords();
    writeFile(path, file);
}

}  // namespace kvtrace
