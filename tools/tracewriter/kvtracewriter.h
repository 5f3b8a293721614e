// Writer of host-monitor trace files, for tests, demos and benchmarks. It
// lays the fields out as corekittrcfmt.h says, under the same names as the
// reader; docs/trace-format.md describes the format.
//
// Every field of the descriptions below is written as given, so damaged files
// are built by changing a field: a wrong magic or name, a zero marker, a
// stored text length that disagrees with the text, another trailer or padding
// byte. What the stored length claims never changes the bytes laid out: they
// always follow the real text. Short pieces are plain substrings of a render
// (renderFileHeader(h).substr(0, 20), renderRecord(r).substr(0, 70)), and the
// tail after the last record is free bytes (zeroTail, garbageTail).
//
// The second half of this file generates synthetic monitoring traffic
// reproducibly: the same options always give the same bytes.
#ifndef KVTRACEWRITER_H
#define KVTRACEWRITER_H

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "corekittrcfmt.h"

namespace kvtrace {

constexpr std::size_t kFileHeaderSize = TraceFormat::FILE_HEADER_SIZE;
constexpr std::size_t kRecordHeaderSize = TraceFormat::RECORD_HEADER_SIZE;
constexpr std::size_t kTrailerSize = TraceFormat::TRAILER_SIZE;
constexpr std::uint32_t kKindText = TraceFormat::KIND_TEXT;

struct Timestamp {
    std::uint16_t year = 2026;
    std::uint16_t month = 12;
    std::uint16_t unused = 0;
    std::uint16_t day = 1;
    std::uint16_t hour = 8;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t millisecond = 0;
};

bool operator==(const Timestamp& a, const Timestamp& b);
bool operator!=(const Timestamp& a, const Timestamp& b);

// Strings longer than their field are cut, shorter ones NUL-padded.
struct FileHeader {
    std::string magic = TraceFormat::MAGIC_TEXT;
    std::string componentName = "KvPinger";
    std::string osName = "UNIX";
};

struct Record {
    std::uint32_t marker = 1;  // 0 ends the records for a reader
    std::uint32_t reserved04 = 0;
    std::uint32_t word08 = 0;
    Timestamp timestamp;
    std::uint32_t word28 = 0;
    std::uint32_t word32 = 0;
    std::string label = "kvpinger";  // NUL-terminated only if shorter than its field
    std::uint32_t word48 = 0;
    std::uint32_t kind = kKindText;
    std::string text;
    // Stored in place of text.size() to build a record that lies about its
    // length; the text area and trailer are still laid out for the real text.
    std::optional<std::uint32_t> storedTextLength;
    std::uint32_t word60 = 0;
    std::string trailer = TraceFormat::TRAILER_MARK;  // fitted to the trailer's bytes
    char padding = '\0';
};

struct TraceFile {
    FileHeader header;
    std::vector<Record> records;
    std::string tail;  // raw bytes after the last record
};

// Text bytes rounded up to the next multiple of 4.
std::size_t paddedTextSize(std::size_t textSize);
// The text length field as it will be written.
std::uint32_t storedTextLength(const Record& record);

std::string renderFileHeader(const FileHeader& header);
std::string renderRecordHeader(const Record& record);
std::string renderRecord(const Record& record);
std::string renderFile(const TraceFile& file);

// n NUL bytes: a zero marker where a record header would start.
std::string zeroTail(std::size_t n);
// n bytes none of which is NUL, so a reader that treats them as the start of
// another record sees a nonzero marker.
std::string garbageTail(std::size_t n);

// Raised for any failure to create, write or close an output file; what()
// reads "cannot write PATH: <system error text>".
class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A buffered output file whose every write and whose close are checked.
class TraceFileWriter {
public:
    explicit TraceFileWriter(const std::string& path);
    // Closes without reporting; call close() to learn whether the data landed.
    ~TraceFileWriter();
    TraceFileWriter(const TraceFileWriter&) = delete;
    TraceFileWriter& operator=(const TraceFileWriter&) = delete;

    void write(const std::string& bytes);
    void close();

private:
    [[noreturn]] void fail(int error);

    std::string path_;
    std::unique_ptr<char[]> buffer_;
    std::FILE* stream_;
};

void writeFile(const std::string& path, const std::string& bytes);
void writeFile(const std::string& path, const TraceFile& file);

// ---- Calendar -------------------------------------------------------------

// Moves a valid timestamp forward, carrying into seconds, days, months and
// years by the Gregorian calendar.
Timestamp addMilliseconds(const Timestamp& time, std::uint64_t milliseconds);
// "YYYY-MM-DD HH:MM:SS" with a real calendar date; nothing when malformed.
std::optional<Timestamp> parseTimestamp(const std::string& text);
// "YYYY/MM/DD hh:mm:ss:mmm", as kvlnscan writes times.
std::string formatTime(const Timestamp& time);

// ---- Synthetic traffic ----------------------------------------------------

struct Host {
    std::string name;
    std::string address;
};

bool operator==(const Host& a, const Host& b);

std::vector<Host> defaultHosts();
// "name=address,name=address"; nothing when a name or address is empty, too
// long or holds characters that would break the event texts.
std::optional<std::vector<Host>> parseHosts(const std::string& text);
// Plain decimal digits that fit 64 bits; nothing otherwise.
std::optional<std::uint64_t> parseCount(const std::string& text);

// splitmix64: small, fast, and its sequence is fixed by the seed on every
// platform and library, which standard distributions do not promise.
class SplitMix64 {
public:
    explicit SplitMix64(std::uint64_t seed);
    std::uint64_t next();
    // Uniform enough in [0, bound) for test data; bound must be nonzero.
    std::uint64_t below(std::uint64_t bound);
    // Uniform enough in [low, high].
    std::uint64_t between(std::uint64_t low, std::uint64_t high);

private:
    std::uint64_t state_;
};

struct SampleOptions {
    std::uint64_t records = 200;
    std::vector<Host> hosts = defaultHosts();
    std::uint64_t seed = 1;
    Timestamp start;
    unsigned otherKindsPercent = 0;  // share of records of a kind other than text
};

constexpr std::size_t kMinSampleText = 40;
constexpr std::size_t kMaxSampleText = 200;
constexpr std::uint64_t kMinStepMilliseconds = 200;
constexpr std::uint64_t kMaxStepMilliseconds = 3000;

// Produces the records of a synthetic trace one at a time, so any count can be
// streamed. The first record carries the start time; each next one is a few
// hundred milliseconds to a few seconds later.
class SampleGenerator {
public:
    explicit SampleGenerator(SampleOptions options);
    Record next();

private:
    std::string eventText();
    std::string icmpText(const Host& host);
    std::string hostStateText(const Host& host);
    std::string linkText(const Host& host);
    std::string otherHostText(const Host& host);
    std::string hostlessText();
    std::string pollerPrefix();
    std::string withMinimumLength(std::string text);
    const Host& anyHost();

    SampleOptions options_;
    SplitMix64 random_;
    Timestamp clock_;
    std::uint64_t sequence_ = 0;
};

// Where a sample goes. With secondPath set, the first splitAfter records go to
// path and the rest to secondPath, each file with a header of its own. The
// monitor keeps its older records in "KvPinger#2.trc" and its newer ones in
// "KvPinger#1.trc", so a pair is written with path naming #2.
struct SampleOutput {
    std::string path;
    std::string secondPath;
    std::uint64_t splitAfter = 0;
};

// Writes records records taken from next, split as output says.
void writeRecords(const SampleOutput& output, std::uint64_t records, const std::function<Record()>& next);
void writeSample(const SampleOptions& options, const SampleOutput& output);

// A fixed handful of records for two hosts covering every event form.
std::vector<Record> demoRecords();
void writeDemo(const std::string& path);

}  // namespace kvtrace

#endif
