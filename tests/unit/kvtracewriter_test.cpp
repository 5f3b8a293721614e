/*
 * Tests the kvtrace writer that builds trace files for other tests. It covers the byte layout of
 * file headers and records, damaged variants, file writing and its errors, calendar arithmetic,
 * the option parsers, the seeded sample and demo generators, and the fleet generator with its JSON
 * truth. Generated files are read back by readRecords, a parser kept apart from the writer, so a
 * layout fault in the writer cannot hide behind the same code. Fleet truth is checked by
 * recomputing incidents with a plain pairwise union-find. The last test runs the kvlnscan binary
 * on a split fleet trace and matches each host's event lines against the truth.
 */
#include "kvtracewriter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "kvfleet.h"
#include "kvtestsupport.h"

namespace {

using kvtest::readFile;

using kvtrace::Record;
using kvtrace::Timestamp;

// "01 02 0a" style, so a mismatch shows which byte moved.
std::string hex(const std::string& bytes) {
    // Each byte becomes two lower-case hex digits, high nibble first, with a blank between bytes:
    // 0x0A gives "0a".
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char byte : bytes) {
        if (!out.empty()) {
            out += ' ';
        }
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0x0F];
    }
    return out;
}

// Big-endian: the byte at offset is the most significant, so 00 00 01 02 gives 258. at() throws if
// the four bytes run past the end.
std::uint32_t u32At(const std::string& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = value << 8 | static_cast<unsigned char>(bytes.at(offset + i));
    }
    return value;
}

std::uint16_t u16At(const std::string& bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes.at(offset)) << 8 |
                                      static_cast<unsigned char>(bytes.at(offset + 1)));
}

// Eight 16-bit big-endian parts in file order: year, month, an unused part, day, hour, minute,
// second, millisecond. That is 16 bytes, offsets 12 to 27 of a record header.
Timestamp timestampAt(const std::string& bytes, std::size_t offset) {
    Timestamp time;
    std::uint16_t* parts[] = {&time.year, &time.month,  &time.unused, &time.day,
                              &time.hour, &time.minute, &time.second, &time.millisecond};
    for (std::uint16_t* part : parts) {
        *part = u16At(bytes, offset);
        offset += 2;
    }
    return time;
}

// The unused part is left as Timestamp's default.
Timestamp at(int year, int month, int day, int hour, int minute, int second, int ms) {
    Timestamp time;
    time.year = static_cast<std::uint16_t>(year);
    time.month = static_cast<std::uint16_t>(month);
    time.day = static_cast<std::uint16_t>(day);
    time.hour = static_cast<std::uint16_t>(hour);
    time.minute = static_cast<std::uint16_t>(minute);
    time.second = static_cast<std::uint16_t>(second);
    time.millisecond = static_cast<std::uint16_t>(ms);
    return time;
}

// Calendar order without the unused part, so timestamps compare lexicographically and show as
// plain numbers in failures.
std::tuple<int, int, int, int, int, int, int> ordered(const Timestamp& t) {
    return {t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond};
}

struct ReadRecord {
    Timestamp timestamp;
    std::uint32_t kind;
    std::string text;
};

// Walks a well-formed file the way a reader does, failing the test on any
// layout fault, so generated files are checked independently of the writer.
std::vector<ReadRecord> readRecords(const std::string& file) {
    EXPECT_EQ(file.substr(0, 2), "TR");
    // Component name in 16 bytes from 12 and OS name in 8 bytes from 28, both NUL-filled.
    EXPECT_EQ(file.substr(12, 16), std::string("KvPinger\0\0\0\0\0\0\0\0", 16));
    EXPECT_EQ(file.substr(28, 8), std::string("UNIX\0\0\0\0", 8));
    std::vector<ReadRecord> records;
    std::size_t offset = kvtrace::kFileHeaderSize;
    while (offset < file.size()) {
        // A zero marker at the start of a record counts as a layout fault.
        EXPECT_NE(u32At(file, offset), 0u) << "at " << offset;
        // Text length sits at 56. A record with length 0 has neither text area nor trailer, so
        // only its 64-byte header is stepped over.
        const std::uint32_t length = u32At(file, offset + 56);
        ReadRecord record{timestampAt(file, offset + 12), u32At(file, offset + 52), file.substr(offset + 64, length)};
        offset += kvtrace::kRecordHeaderSize;
        if (length != 0) {
            const std::size_t padded = kvtrace::paddedTextSize(length);
            // Padding up to paddedTextSize must be NUL and "END" must follow; the fourth trailer
            // byte is not compared.
            EXPECT_EQ(file.substr(offset + length, padded - length), std::string(padded - length, '\0'));
            EXPECT_EQ(file.substr(offset + padded, 3), "END") << "at " << offset;
            offset += padded + kvtrace::kTrailerSize;
        }
        records.push_back(record);
    }
    // Records must end exactly at the end of the file, with no tail left over.
    EXPECT_EQ(offset, file.size());
    return records;
}

class TraceFileTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return dir_.file(name); }

    // Only a first file is named, so the whole sample lands in it.
    std::string sampleBytes(const kvtrace::SampleOptions& options) {
        const std::string file = path("sample.trc");
        kvtrace::writeSample(options, {file, "", 0});
        return readFile(file);
    }

    kvtest::TempDir dir_;
};

// ---- Layout ----------------------------------------------------------------

TEST(TraceLayout, FileHeaderGoldenBytes) {
    // The default header is 36 bytes, each name NUL-filled to its width.
    EXPECT_EQ(hex(kvtrace::renderFileHeader({})),
              "54 52 "                                            // "TR"
              "00 00 00 00 00 00 00 00 00 00 "                    // unused
              "4b 76 50 69 6e 67 65 72 00 00 00 00 00 00 00 00 "  // "KvPinger"
              "55 4e 49 58 00 00 00 00");                         // "UNIX"
}

// Field offsets: marker 0, reserved 4, word08 8, timestamp 12, word28 28, word32 32, label 36,
// word48 48, kind 52, text length 56, word60 60. An unset label renders as kvpinger and an unset
// kind as 2.
TEST(TraceLayout, RecordGoldenBytesPutEveryFieldBigEndianAtItsOffset) {
    Record record;
    record.marker = 0x01020304;
    record.reserved04 = 0x05060708;
    record.word08 = 0x090A0B0C;
    record.timestamp = at(2026, 12, 31, 23, 59, 58, 999);
    record.timestamp.unused = 0xABCD;
    record.word28 = 0x11223344;
    record.word32 = 0x55667788;
    record.word48 = 0x99AABBCC;
    record.word60 = 0xDDEEFF00;
    record.text = "hello";
    EXPECT_EQ(hex(kvtrace::renderRecord(record)),
              "01 02 03 04 05 06 07 08 09 0a 0b 0c "              // marker, 04, 08
              "07 ea 00 0c ab cd 00 1f 00 17 00 3b 00 3a 03 e7 "  // timestamp
              "11 22 33 44 55 66 77 88 "                          // words 28, 32
              "6b 76 70 69 6e 67 65 72 00 00 00 00 "              // label "kvpinger"
              "99 aa bb cc 00 00 00 02 00 00 00 05 dd ee ff 00 "  // 48, kind, L, 60
              "68 65 6c 6c 6f 00 00 00 "                          // "hello" padded
              "45 4e 44 00");                                     // "END\0"
}

// The text is padded to a multiple of 4 and followed by the 4-byte trailer after the 64-byte
// header, and empty text adds nothing: 5 bytes give 64 + 8 + 4 = 76.
TEST(TraceLayout, RecordSizeFollowsTextPaddedToFourPlusTrailer) {
    const std::vector<std::pair<std::size_t, std::size_t>> cases = {{0, 64}, {1, 72}, {3, 72}, {4, 72},
                                                                    {5, 76}, {8, 76}, {9, 80}, {200, 268}};
    for (const auto& [textSize, recordSize] : cases) {
        Record record;
        record.text = std::string(textSize, 'x');
        const std::string bytes = kvtrace::renderRecord(record);
        EXPECT_EQ(bytes.size(), recordSize) << "text of " << textSize;
        EXPECT_EQ(u32At(bytes, 56), textSize);
    }
}

// A 14-character label is cut to 12 bytes with no NUL; the last four bytes compared belong to
// word48, zero by default.
TEST(TraceLayout, LabelFillsTwelveBytesWithoutTerminatorWhenFull) {
    Record record;
    record.label = "ABCDEFGHIJKLMN";
    EXPECT_EQ(kvtrace::renderRecordHeader(record).substr(36, 16), std::string("ABCDEFGHIJKL\0\0\0\0", 16));
}

// 36 for the header, 76 for "hello", 64 for the empty record and 3 tail bytes; the second marker
// sits right after the first record.
TEST(TraceLayout, FileConcatenatesHeaderRecordsAndTail) {
    kvtrace::TraceFile file;
    file.records.resize(2);
    file.records[0].text = "hello";
    file.records[1].marker = 7;
    file.tail = kvtrace::zeroTail(3);
    const std::string bytes = kvtrace::renderFile(file);
    ASSERT_EQ(bytes.size(), 36u + 76 + 64 + 3);
    EXPECT_EQ(u32At(bytes, 36 + 76), 7u);
    EXPECT_EQ(bytes.substr(bytes.size() - 3), std::string(3, '\0'));
}

// ---- Damaged variants ----------------------------------------------------------

TEST(TraceDamage, FileHeaderFieldsAreWrittenAsGivenAndCut) {
    // Fields are cut to their widths (magic 2, component 16, OS 8) and NUL-filled when shorter,
    // with no check of their values.
    kvtrace::FileHeader header;
    header.magic = "XYZ";
    header.componentName = "KvPonger-with-a-long-name";
    header.osName = "LINUX-X";
    const std::string bytes = kvtrace::renderFileHeader(header);
    ASSERT_EQ(bytes.size(), kvtrace::kFileHeaderSize);
    EXPECT_EQ(bytes.substr(0, 2), "XY");
    EXPECT_EQ(bytes.substr(12, 16), "KvPonger-with-a-");
    EXPECT_EQ(bytes.substr(28, 8), std::string("LINUX-X\0", 8));
}

// storedTextLength changes only the 4 bytes at 56. Padding and trailer follow the real text, so
// empty text stays 64 bytes with 7 stored, and "abcd" with 0 stored keeps its text and trailer
// (72).
TEST(TraceDamage, StoredLengthLiesWhileLayoutFollowsTheText) {
    struct Case {
        std::string text;
        std::uint32_t stored;
        std::size_t size;
    };
    const std::vector<Case> cases = {
        {"hello", 100, 76}, {"hello", 2, 76}, {"abc", 0xFFFFFFF0u, 72}, {"", 7, 64}, {"abcd", 0, 72}};
    for (const Case& c : cases) {
        Record record;
        record.text = c.text;
        record.storedTextLength = c.stored;
        const std::string bytes = kvtrace::renderRecord(record);
        EXPECT_EQ(bytes.size(), c.size) << c.stored;
        EXPECT_EQ(u32At(bytes, 56), c.stored);
    }
}

// Padding bytes take the padding character and the trailer takes its three given characters plus
// NUL; a zero marker is written without complaint.
TEST(TraceDamage, TrailerPaddingAndMarkerAreWrittenAsGiven) {
    Record record;
    record.text = "hello";
    record.marker = 0;
    record.padding = '#';
    record.trailer = "ENX";
    const std::string bytes = kvtrace::renderRecord(record);
    EXPECT_EQ(u32At(bytes, 0), 0u);
    EXPECT_EQ(bytes.substr(64), std::string("hello###ENX\0", 12));
}

TEST(TraceDamage, TailsAreZeroOrFreeOfAnyNul) {
    EXPECT_EQ(kvtrace::zeroTail(5), std::string(5, '\0'));
    // Sizes include 1 and sizes that are not multiples of 4.
    for (std::size_t n : {1u, 4u, 63u, 200u}) {
        const std::string garbage = kvtrace::garbageTail(n);
        EXPECT_EQ(garbage.size(), n);
        EXPECT_EQ(garbage.find('\0'), std::string::npos);
    }
}

TEST_F(TraceFileTest, WriteFileStoresExactlyTheBytes) {
    kvtrace::TraceFile file;
    file.records.resize(1);
    file.records[0].text = "hello";
    file.tail = kvtrace::garbageTail(10);
    kvtrace::writeFile(path("a.trc"), file);
    EXPECT_EQ(readFile(path("a.trc")), kvtrace::renderFile(file));
}

// The message is "cannot write ", the path, ": " and the system error text; here the missing
// directory gives ENOENT's text.
TEST_F(TraceFileTest, WriteFailuresNameThePathAndTheSystemError) {
    const std::string missing = path("no/such/dir.trc");
    try {
        kvtrace::writeFile(missing, "x");
        FAIL() << "no error raised";
    } catch (const kvtrace::WriteError& error) {
        EXPECT_EQ(std::string(error.what()), "cannot write " + missing + ": No such file or directory");
    }
}

// The device accepts the open and the buffered write; only the flush at close
// fails, so this catches an unchecked close.
TEST(TraceFileWriter, FullDeviceFailsAtClose) {
    // Skipped on systems without /dev/full.
    if (!kvtest::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    kvtrace::TraceFileWriter out("/dev/full");
    out.write(std::string(100, 'x'));
    EXPECT_THROW(out.close(), kvtrace::WriteError);
}

// ---- Calendar and values --------------------------------------------------------

TEST(TraceCalendar, AddMillisecondsCarriesThroughTheCalendar) {
    // Carries run from milliseconds through to the year with Gregorian leap years: 2028 and 2000
    // get 29 February, 2027 and 1900 do not. 31 January 2026 plus 30 days is 2 March, as February
    // 2026 has 28 days.
    struct Case {
        Timestamp from;
        std::uint64_t add;
        Timestamp to;
    };
    const std::vector<Case> cases = {
        {at(2026, 12, 31, 23, 59, 59, 500), 700, at(2027, 1, 1, 0, 0, 0, 200)},
        {at(2028, 2, 28, 23, 59, 59, 999), 1, at(2028, 2, 29, 0, 0, 0, 0)},
        {at(2027, 2, 28, 23, 59, 59, 999), 1, at(2027, 3, 1, 0, 0, 0, 0)},
        {at(1900, 2, 28, 12, 0, 0, 0), 86400000, at(1900, 3, 1, 12, 0, 0, 0)},
        {at(2000, 2, 28, 12, 0, 0, 0), 86400000, at(2000, 2, 29, 12, 0, 0, 0)},
        {at(2026, 4, 30, 23, 0, 0, 0), 3600000, at(2026, 5, 1, 0, 0, 0, 0)},
        {at(2026, 1, 31, 12, 0, 0, 0), 30ull * 86400000, at(2026, 3, 2, 12, 0, 0, 0)},
        {at(2026, 6, 15, 10, 20, 30, 400), 0, at(2026, 6, 15, 10, 20, 30, 400)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ordered(kvtrace::addMilliseconds(c.from, c.add)), ordered(c.to))
            << c.from.year << "-" << c.from.month << "-" << c.from.day << " + " << c.add;
    }
}

// Only the exact form YYYY-MM-DD HH:MM:SS with two-digit fields is accepted, and it must name a
// real date and time; milliseconds come out as zero.
TEST(TraceValues, ParseTimestampAcceptsOnlyRealDates) {
    const auto parsed = kvtrace::parseTimestamp("2028-02-29 23:59:58");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(ordered(*parsed), ordered(at(2028, 2, 29, 23, 59, 58, 0)));
    EXPECT_TRUE(kvtrace::parseTimestamp("2000-02-29 00:00:00"));
    for (const char* bad :
         {"", "2027-02-29 00:00:00", "1900-02-29 00:00:00", "2026-04-31 00:00:00", "2026-13-01 00:00:00",
          "2026-00-10 00:00:00", "2026-12-01 24:00:00", "2026-12-01 08:60:00", "2026-12-01T08:00:00",
          "2026-12-1 08:00:00", "2026-12-01 08:00:00x", "2026-12-01 08:00:0a"}) {
        EXPECT_FALSE(kvtrace::parseTimestamp(bad)) << bad;
    }
}

// A host list is name=address pairs joined by commas, with IPv4 and IPv6 addresses. It is rejected
// if empty or if it has an empty part, a trailing comma, an address that does not parse, or a
// blank, parenthesis or colon in a name.
TEST(TraceValues, ParseHostsTakesNameAddressPairs) {
    const auto hosts = kvtrace::parseHosts("web01=192.0.2.10,db-1.lan=2001:db8::1");
    ASSERT_TRUE(hosts);
    EXPECT_EQ(*hosts, (std::vector<kvtrace::Host>{{"web01", "192.0.2.10"}, {"db-1.lan", "2001:db8::1"}}));
    for (const char* bad : {"", "web01", "web01=", "=192.0.2.10", "web 01=192.0.2.10", "web01=192.0.2.10,",
                            "a(b)=192.0.2.10", "web01=192.0.2.10=1", "web01=192.0.2.x", "web01:=192.0.2.10"}) {
        EXPECT_FALSE(kvtrace::parseHosts(bad)) << bad;
    }
}

// Digits only, with no sign or blank, up to 2^64 - 1; one more overflows and is refused.
TEST(TraceValues, ParseCountTakesPlainDigitsThatFit) {
    EXPECT_EQ(kvtrace::parseCount("0"), 0u);
    EXPECT_EQ(kvtrace::parseCount("18446744073709551615"), 18446744073709551615ull);
    for (const char* bad : {"", "-1", "+5", "12a", " 1", "18446744073709551616"}) {
        EXPECT_FALSE(kvtrace::parseCount(bad)) << bad;
    }
}

// ---- Synthetic samples ------------------------------------------------------------

// What the host filter shows for a text: the piece after an event marker up to
// its terminator, or nothing when no marker is present.
std::string hostPiece(const std::string& text) {
    static const std::pair<const char*, const char*> kMarkers[] = {{"ICMP: ", ": "},
                                                                   {"[C] UP : ", ": "},
                                                                   {"[C] DOWN : ", ": "},
                                                                   {"[T] - linkUp: ", "( "},
                                                                   {"[T] - linkDown: ", "( "}};
    for (const auto& [marker, end] : kMarkers) {
        const std::size_t begin = text.find(marker);
        if (begin != std::string::npos) {
            const std::size_t from = begin + std::string(marker).size();
            // Without its terminator the piece runs to the end of the text, since npos - from
            // still reaches past it.
            return text.substr(from, text.find(end, from) - from);
        }
    }
    return "";
}

// The same seed gives the same bytes, and another seed changes them.
TEST_F(TraceFileTest, SampleIsReproducibleFromItsSeed) {
    kvtrace::SampleOptions options;
    options.records = 300;
    options.otherKindsPercent = 10;
    options.seed = 7;
    const std::string first = sampleBytes(options);
    EXPECT_EQ(sampleBytes(options), first);
    options.seed = 8;
    EXPECT_NE(sampleBytes(options), first);
}

TEST_F(TraceFileTest, SampleTextsAndTimesStayRealistic) {
    kvtrace::SampleOptions options;
    options.records = 3000;
    options.start = at(2026, 12, 31, 23, 30, 0, 0);
    const std::string longName(32, 'n');
    const std::string longAddress = "2001:0db8:0000:0000:0000:ff00:192.000.002.010";
    // "Z9" is short enough to need filling up to the minimum text length and
    // appears in no fixed wording, so texts that name no host can be told.
    options.hosts = {{"Z9", "7"}, {longName, longAddress}};
    const std::set<std::string> hostPieces = {"Z9(7)", "Z9 7", longName + "(" + longAddress + ")",
                                              longName + " " + longAddress};
    const std::vector<ReadRecord> records = readRecords(sampleBytes(options));
    ASSERT_EQ(records.size(), 3000u);
    // The first record carries the start exactly, and 3000 steps from 23:30 on 31 December must
    // reach 2027.
    EXPECT_EQ(ordered(records[0].timestamp), ordered(options.start));
    EXPECT_EQ(records.back().timestamp.year, 2027);

    std::set<std::string> formsSeen;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const ReadRecord& record = records[i];
        // otherKindsPercent is not set here, and every record is expected to be plain text.
        EXPECT_EQ(record.kind, kvtrace::kKindText);
        EXPECT_GE(record.text.size(), kvtrace::kMinSampleText) << record.text;
        EXPECT_LE(record.text.size(), kvtrace::kMaxSampleText) << record.text;
        const std::string piece = hostPiece(record.text);
        // Any host piece must be one of the two hosts in one of the two forms, name(address) or
        // name address.
        if (!piece.empty()) {
            EXPECT_EQ(hostPieces.count(piece), 1u) << record.text;
        }
        for (const char* form : {"ICMP: ", "[C] UP : ", "[C] DOWN : ", "[T] - linkUp: ", "[T] - linkDown: ", "[AR=F]",
                                 "[AR=T:1]", "[AR=T:2]"}) {
            if (record.text.find(form) != std::string::npos) {
                formsSeen.insert(form);
            }
        }
        // Texts without an event piece are grouped by whether they still name a host; the host
        // names appear in no fixed wording.
        if (piece.empty()) {
            const bool namesHost =
                record.text.find("Z9") != std::string::npos || record.text.find(longName) != std::string::npos;
            formsSeen.insert(namesHost ? "host, no event" : "no host");
        }
        // Each step lies between kMinStepMilliseconds and kMaxStepMilliseconds, measured with
        // addMilliseconds so the year end is crossed correctly.
        if (i > 0) {
            const Timestamp& previous = records[i - 1].timestamp;
            EXPECT_GE(ordered(record.timestamp),
                      ordered(kvtrace::addMilliseconds(previous, kvtrace::kMinStepMilliseconds)));
            EXPECT_LE(ordered(record.timestamp),
                      ordered(kvtrace::addMilliseconds(previous, kvtrace::kMaxStepMilliseconds)));
        }
    }
    // 8 event forms plus the two groups without a piece: 10 means every form appeared in 3000
    // records.
    EXPECT_EQ(formsSeen.size(), 10u);
}

// The tolerance of 5 percentage points covers the randomness of 30% over 2000 records.
TEST_F(TraceFileTest, OtherKindsShareFollowsThePercentage) {
    kvtrace::SampleOptions options;
    options.records = 2000;
    for (unsigned percent : {0u, 30u, 100u}) {
        options.otherKindsPercent = percent;
        std::size_t others = 0;
        for (const ReadRecord& record : readRecords(sampleBytes(options))) {
            others += record.kind != kvtrace::kKindText;
        }
        EXPECT_NEAR(static_cast<double>(others) / options.records, percent / 100.0, 0.05) << percent;
    }
}

// A split must give the same record bytes as the whole. The first file holds the first
// min(splitAfter, 200) records and the second a header plus the rest: 0 puts every record in the
// second, and 200 or 500 leave it only a header.
TEST_F(TraceFileTest, SplitSampleContinuesInTheSecondFile) {
    kvtrace::SampleOptions options;
    options.records = 200;
    const std::string whole = sampleBytes(options);
    const std::string header = kvtrace::renderFileHeader({});
    for (std::uint64_t splitAfter : {0u, 70u, 200u, 500u}) {
        kvtrace::writeSample(options, {path("#1.trc"), path("#2.trc"), splitAfter});
        const std::string first = readFile(path("#1.trc"));
        const std::string second = readFile(path("#2.trc"));
        EXPECT_EQ(readRecords(first).size(), std::min<std::uint64_t>(splitAfter, 200));
        EXPECT_EQ(second.substr(0, header.size()), header);
        EXPECT_EQ(first + second.substr(header.size()), whole) << splitAfter;
    }
}

// The demo must hold exactly 2 records of other kinds, nondecreasing times, both forms of the
// pieces for web01 and db01, and every event form plus an SNMP line.
TEST_F(TraceFileTest, DemoCoversEveryEventFormForTwoHosts) {
    kvtrace::writeDemo(path("demo.trc"));
    const std::vector<ReadRecord> records = readRecords(readFile(path("demo.trc")));
    ASSERT_EQ(records.size(), kvtrace::demoRecords().size());
    std::set<std::string> pieces;
    std::string allText;
    std::size_t otherKinds = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        otherKinds += records[i].kind != kvtrace::kKindText;
        if (records[i].kind == kvtrace::kKindText && !hostPiece(records[i].text).empty()) {
            pieces.insert(hostPiece(records[i].text));
        }
        allText += records[i].text + "\n";
        if (i > 0) {
            EXPECT_LE(ordered(records[i - 1].timestamp), ordered(records[i].timestamp));
        }
    }
    EXPECT_EQ(pieces, (std::set<std::string>{"web01(192.0.2.10)", "db01(198.51.100.20)", "web01 192.0.2.10",
                                             "db01 198.51.100.20"}));
    EXPECT_EQ(otherKinds, 2u);
    for (const char* form : {"ICMP: ", "[C] UP : ", "[C] DOWN : ", "[T] - linkUp: ", "[T] - linkDown: ", "[AR=F]",
                             "[AR=T:1]", "[AR=T:2]", "SNMP: "}) {
        EXPECT_NE(allText.find(form), std::string::npos) << form;
    }
}

// ---- Fleets ------------------------------------------------------------------

TEST(FleetHosts, NamesAndAddressesAreDistinctAndHoldTheSubstringTraps) {
    // Names and addresses must be unique for counts up to 100000, and every address plain dotted
    // IPv4 with octets 0 to 255. sscanf returning 4 means the trailing %c found nothing.
    for (std::uint64_t count : {1u, 2u, 30u, 1000u, 100000u}) {
        SCOPED_TRACE(count);
        const std::vector<kvtrace::Host> hosts = kvtrace::fleetHosts(count);
        ASSERT_EQ(hosts.size(), count);
        std::set<std::string> names, addresses;
        for (const kvtrace::Host& host : hosts) {
            names.insert(host.name);
            addresses.insert(host.address);
            int octets[4];
            char end;
            EXPECT_EQ(std::sscanf(host.address.c_str(), "%d.%d.%d.%d%c", &octets[0], &octets[1], &octets[2], &octets[3],
                                  &end),
                      4)
                << host.address;
            EXPECT_TRUE(std::all_of(octets, octets + 4, [](int octet) { return octet >= 0 && octet <= 255; }));
        }
        EXPECT_EQ(names.size(), count);
        EXPECT_EQ(addresses.size(), count);
        if (count >= 2) {
            EXPECT_EQ(hosts[1].name, hosts[0].name + "0") << "the first name is part of the second";
        }
    }
}

nlohmann::json fleetTruth(const std::string& path) { return nlohmann::json::parse(readFile(path)); }

// One entry of a host's outages in the truth file; start and end are kept as the file's
// fixed-width text.
struct TruthOutage {
    std::string host;
    std::string start;
    std::string end;
    std::int64_t durationMs;
};

std::vector<TruthOutage> outagesOf(const nlohmann::json& truth) {
    std::vector<TruthOutage> outages;
    for (const nlohmann::json& host : truth.at("hosts")) {
        for (const nlohmann::json& outage : host.at("outages")) {
            outages.push_back({host.at("name").get<std::string>(), outage.at("start").get<std::string>(),
                               outage.at("end").get<std::string>(), outage.at("duration_ms").get<std::int64_t>()});
        }
    }
    return outages;
}

// The times have one fixed width, so they compare as text.
bool overlap(const TruthOutage& a, const TruthOutage& b) { return a.start < b.end && b.start < a.end; }

// start, end, hosts (sorted), outages, longest duration: of each incident.
using IncidentKey = std::tuple<std::string, std::string, std::set<std::string>, std::size_t, std::int64_t>;

// Every pair of outages compared, joined by union-find: slow and plain, and
// nothing like the generator's sweep.
std::set<IncidentKey> incidentsByPairs(const std::vector<TruthOutage>& outages) {
    // Each outage starts as its own root; root() follows parent links to the top without
    // shortening them.
    std::vector<std::size_t> parent(outages.size());
    std::iota(parent.begin(), parent.end(), std::size_t{0});
    auto root = [&parent](std::size_t i) {
        while (parent[i] != i) {
            i = parent[i];
        }
        return i;
    };
    for (std::size_t i = 0; i < outages.size(); ++i) {
        for (std::size_t j = i + 1; j < outages.size(); ++j) {
            // Touching intervals do not join, since overlap needs strict <. Overlap is not
            // transitive, so A–B and B–C put A and C in one group even when they are apart.
            if (overlap(outages[i], outages[j])) {
                parent[root(i)] = root(j);
            }
        }
    }
    std::map<std::size_t, std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < outages.size(); ++i) {
        groups[root(i)].push_back(i);
    }
    std::set<IncidentKey> incidents;
    for (const auto& [root, members] : groups) {
        // A lone outage makes no incident.
        if (members.size() < 2) {
            continue;
        }
        // The key takes the earliest start and latest end as text and counts outages, not hosts,
        // so a host down twice adds two.
        IncidentKey key{outages[members[0]].start, outages[members[0]].end, {}, members.size(), 0};
        for (std::size_t i : members) {
            std::get<0>(key) = std::min(std::get<0>(key), outages[i].start);
            std::get<1>(key) = std::max(std::get<1>(key), outages[i].end);
            std::get<2>(key).insert(outages[i].host);
            std::get<4>(key) = std::max(std::get<4>(key), outages[i].durationMs);
        }
        incidents.insert(key);
    }
    return incidents;
}

// Reads the same five values from the generator's incidents, so both sets compare directly.
std::set<IncidentKey> incidentsOf(const nlohmann::json& truth) {
    std::set<IncidentKey> incidents;
    for (const nlohmann::json& incident : truth.at("incidents")) {
        incidents.insert({incident.at("start").get<std::string>(), incident.at("end").get<std::string>(),
                          incident.at("hosts").get<std::set<std::string>>(), incident.at("outages").get<std::size_t>(),
                          incident.at("longest_outage").at("duration_ms").get<std::int64_t>()});
    }
    return incidents;
}

// Whether some incident holds a host twice, and whether some holds two hosts
// whose outages do not overlap (a chain).
std::pair<bool, bool> shapesOf(const std::vector<TruthOutage>& outages, const nlohmann::json& truth) {
    bool twice = false, chain = false;
    for (const nlohmann::json& incident : truth.at("incidents")) {
        std::vector<TruthOutage> in;
        for (const TruthOutage& outage : outages) {
            // An outage belongs to an incident when it lies inside the incident's span; string
            // comparison works because the times have one width.
            if (outage.start >= incident.at("start") && outage.end <= incident.at("end")) {
                in.push_back(outage);
            }
        }
        // More outages than hosts means some host is counted twice.
        twice = twice || in.size() > incident.at("hosts").size();
        for (const TruthOutage& a : in) {
            for (const TruthOutage& b : in) {
                // Two hosts in one incident whose own outages do not overlap were joined through
                // other outages.
                chain = chain || (a.host != b.host && !overlap(a, b));
            }
        }
    }
    return {twice, chain};
}

class FleetTest : public TraceFileTest {
protected:
    // 24 hosts, 40000 records and 30-second polls under seed 5; outagesPerDay is left unset.
    kvtrace::FleetOptions options() const {
        kvtrace::FleetOptions fleet;
        fleet.hosts = 24;
        fleet.records = 40000;
        fleet.pollIntervalMs = 30000;
        fleet.seed = 5;
        return fleet;
    }
};

// Without outages of their own, the hosts go down only in the incidents put
// in, so the chains and the hosts down twice come from those; with many, most
// incidents are made by chance.
TEST_F(FleetTest, TruthIncidentsAreTheOverlapsOfItsOutages) {
    // Three settings: outagesPerDay unset, 0 and 30. SCOPED_TRACE prints 999 for the unset one.
    for (const std::optional<std::uint64_t> outagesPerDay : {std::optional<std::uint64_t>(), {0u}, {30u}}) {
        SCOPED_TRACE(outagesPerDay.value_or(999));
        kvtrace::FleetOptions fleet = options();
        fleet.outagesPerDay = outagesPerDay;
        kvtrace::writeFleet(fleet, {path("fleet.trc"), "", 0}, path("truth.json"));
        const nlohmann::json truth = fleetTruth(path("truth.json"));
        const std::vector<TruthOutage> outages = outagesOf(truth);
        EXPECT_EQ(incidentsOf(truth), incidentsByPairs(outages));
        // Every setting needs at least 10 incidents and both shapes.
        EXPECT_GE(truth.at("incidents").size(), 10u);
        EXPECT_EQ(shapesOf(outages, truth), std::make_pair(true, true)) << "a host down twice, and a chain";
    }
    // The file kept from the last pass used 30 outages per day: the unset default gives other
    // bytes, and setting 30 again reproduces them.
    const std::string trace = readFile(path("fleet.trc"));
    kvtrace::writeFleet(options(), {path("again.trc"), "", 0}, "");
    EXPECT_NE(readFile(path("again.trc")), trace);
    kvtrace::FleetOptions fleet = options();
    fleet.outagesPerDay = 30;
    kvtrace::writeFleet(fleet, {path("again.trc"), "", 0}, "");
    EXPECT_EQ(readFile(path("again.trc")), trace) << "the same options give the same bytes";
}

// An event line of the MSG form: "2026/12/01 08:00:00:465,DOWN          [piece],".
struct EventLine {
    std::string time;
    std::string label;
    std::string piece;
};

// Skips the first two lines of the output. Each later line gives its 23-character time, the label
// from column 24 up to '[', and the piece up to the closing "],".
std::vector<EventLine> eventLines(const std::string& output) {
    std::vector<EventLine> events;
    const std::vector<std::string> all = kvtest::lines(output);
    for (std::size_t i = 2; i < all.size(); ++i) {
        const std::string& line = all[i];
        const std::size_t open = line.find('[');
        events.push_back(
            {line.substr(0, 23), line.substr(24, open - 24), line.substr(open + 1, line.size() - open - 3)});
    }
    return events;
}

// "start,end" of the outages the event lines of one host tell, end "ongoing"
// while open; and how many polls they show.
std::pair<std::vector<std::string>, std::size_t> toldBy(const std::vector<EventLine>& events,
                                                        const kvtrace::Host& host) {
    std::vector<std::string> outages;
    std::size_t polls = 0;
    bool down = false;
    for (const EventLine& event : events) {
        // Only exact pieces count, so lines of web010 never match web01.
        if (event.piece != host.name + "(" + host.address + ")" && event.piece != host.name + " " + host.address) {
            continue;
        }
        // A poll is an ICMP SEND line of this host.
        polls += event.label == "ICMP SEND     ";
        // A DOWN while already down or an UP while up changes nothing; an UP writes its time over
        // "ongoing".
        if (event.label == "DOWN          " && !down) {
            outages.push_back(event.time + ",ongoing");
            down = true;
        } else if (event.label == "UP            " && down) {
            outages.back().replace(outages.back().find(',') + 1, std::string::npos, event.time);
            down = false;
        }
    }
    return {outages, polls};
}

// The same "start,end" strings from the truth; an outage whose "ended" is "ongoing" gets that word
// as its end.
std::vector<std::string> truthFor(const nlohmann::json& truth, const std::string& name) {
    std::vector<std::string> outages;
    for (const nlohmann::json& host : truth.at("hosts")) {
        for (const nlohmann::json& outage : host.at("outages")) {
            if (host.at("name") == name) {
                const bool ongoing = outage.at("ended") == "ongoing";
                outages.push_back(outage.at("start").get<std::string>() + "," +
                                  (ongoing ? std::string("ongoing") : outage.at("end").get<std::string>()));
            }
        }
    }
    return outages;
}

// The pair as the monitor keeps it, read by the command itself: each host's
// event lines tell the outages of the truth. web01 is part of web010's name,
// and db01 only ever answers polls.
TEST_F(FleetTest, EachHostsEventsThroughTheCommandAreItsTruth) {
    kvtest::makeDir(path("trc"));
    // The first 15000 records go to KvPinger#2.trc and the rest to KvPinger#1.trc.
    kvtrace::writeFleet(options(), {path("trc/KvPinger#2.trc"), path("trc/KvPinger#1.trc"), 15000}, path("truth.json"));
    const nlohmann::json truth = fleetTruth(path("truth.json"));
    // The command runs from an executable copy in the test directory, with that directory as its
    // working directory.
    kvtest::writeFile(path("kvlnscan"), readFile(KVLNSCAN_TEST_BINARY));
    ASSERT_EQ(chmod(path("kvlnscan").c_str(), 0755), 0);
    const std::vector<kvtrace::Host> hosts = kvtrace::fleetHosts(options().hosts);
    for (std::size_t index : {0u, 1u, 3u}) {
        const kvtrace::Host& host = hosts[index];
        SCOPED_TRACE(host.name);
        const kvtest::RunResult run =
            kvtest::run({path("kvlnscan"), "-a", host.address, "-h", host.name, "-o", host.name + ".txt"}, dir_.path());
        ASSERT_EQ(run.status, 0) << run.out;
        const auto [outages, polls] = toldBy(eventLines(readFile(path(host.name + ".txt"))), host);
        EXPECT_EQ(outages, truthFor(truth, host.name));
        // A host for which isSteadyHost holds must show no outage, and every other host at least
        // one.
        EXPECT_EQ(outages.empty(), kvtrace::isSteadyHost(index));
        EXPECT_GT(polls, 1000u);
    }
}

}  // namespace
