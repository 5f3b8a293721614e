/*
 * Tests CKvTraceReader on files rendered by the kvtrace writer. Each file is a file header naming
 * a component and an OS, followed by records. Each record has a fixed-size header, a text area
 * padded out, and a trailer. readAll drives initialize and nextRecord as a caller would, and
 * gathers the texts read and the exception that stopped reading into an Outcome that table-driven
 * cases compare. Further tests check big-endian decoding of the header fields, open failures,
 * reuse of one reader, records spanning the read blocks, a live file cut by its writer, and files
 * cut at every length.
 */
#include "corekittrc.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "corekiterr.h"
#include "kvtestsupport.h"
#include "kvtracewriter.h"

namespace {

using Err = CKvToolException;
using kvtrace::FileHeader;
using kvtrace::Record;

// Opens the reader's current record to the tests.
class TestReader : public CKvTraceReader {
public:
    using CKvTraceReader::_record;
    using CKvTraceReader::_text;
};

// Recorded in place of the text when the reader's text pointer is null, as it is for a zero-length
// text, so such records still appear in the list.
const char kNoText[] = "<no text>";
// The value of Outcome.error when no exception ended the reading. The other values compared with
// it are Err type constants.
const int kEndsCleanly = -1;

enum class Detail { None, Path };

// What one pass over a file gave: the texts of the records read, in order,
// and the exception that stopped it, if any.
struct Outcome {
    std::vector<std::string> texts;
    int error = kEndsCleanly;
    // errno carried by the exception. Every layout case expects 0, since only malformed bytes, not
    // failing calls, cause its errors.
    int errnum = 0;
    std::string detail;
};

// Initializes the given reader and reads until nextRecord returns false. Only CKvToolException is
// caught, so any other exception fails the test. Texts read before a throw are kept, which lets a
// case check both the records before the fault and the error.
Outcome readAll(TestReader& reader, const std::string& path) {
    Outcome outcome;
    try {
        reader.initialize(path.c_str(), "KvPinger", "UNIX");
        while (reader.nextRecord()) {
            outcome.texts.push_back(reader._text == nullptr ? kNoText : reader._text);
        }
    } catch (Err& e) {
        outcome.error = e.getType();
        outcome.errnum = e.getErrno();
        outcome.detail = e.getDetail();
    }
    return outcome;
}

// A fresh reader per file, so no state carries over from one case to the next.
Outcome readFile(const std::string& path) {
    TestReader reader;
    return readAll(reader, path);
}

Record textRecord(const std::string& text) {
    Record record;
    record.text = text;
    return record;
}

// Renders a text-length field that disagrees with the real text, so a case can test how the reader
// treats a false claim.
Record lyingRecord(const std::string& text, std::uint32_t storedLength) {
    Record record = textRecord(text);
    record.storedTextLength = storedLength;
    return record;
}

std::string traceBytes(const std::vector<Record>& records, const std::string& tail = "",
                       const FileHeader& header = FileHeader()) {
    return kvtrace::renderFile({header, records, tail});
}

std::string headerBytes() { return kvtrace::renderFileHeader(FileHeader()); }

FileHeader headerNaming(const std::string& component, const std::string& os) {
    FileHeader header;
    header.componentName = component;
    header.osName = os;
    return header;
}

// ru_maxrss is a high-water mark of resident memory, counted in kilobytes on Linux. The difference
// around one read shows only growth above the earlier peak.
long peakResidentKiB() {
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct LayoutCase {
    std::string name;
    std::string bytes;
    std::vector<std::string> texts;
    int error;
    Detail detail;
};

// Each case pairs the file bytes with the texts expected before reading stops, the error type that
// stops it, and whether the exception's detail is the path. In these cases, FILE_TYPE and
// FILE_READ always carry the path, and FILE_ETC never does.
std::vector<LayoutCase> layoutCases() {
    const Record a = textRecord("a");
    const Record next = textRecord("next");
    // Only the first three trailer bytes are compared, so "ENX" fails with FILE_ETC while "ENDx"
    // reads like a normal record.
    Record badTrailer = a;
    badTrailer.trailer = "ENX";
    Record unusedFourthByte = a;
    unusedFourthByte.trailer = "ENDx";
    // Three text bytes get one padding byte. Written as 'X' rather than NUL, it is read as part of
    // the text, giving "abcX".
    Record padded = textRecord("abc");
    padded.padding = 'X';
    // Five text bytes with the trailer straight after them instead of at offset 8.
    std::string unpadded = kvtrace::renderRecordHeader(textRecord("hello")) + "hello" + std::string("END\0", 4) +
                           kvtrace::renderRecord(next);
    // A whole rendered record for "hello", cut below so that it ends inside its text area or
    // inside its trailer.
    const std::string cut = kvtrace::renderRecord(textRecord("hello"));

    // The name checks compare exactly as many bytes as "KvPinger" and "UNIX" have. Longer names in
    // the file still match, while a difference in any compared byte, or a shorter name, is
    // FILE_TYPE.
    std::vector<LayoutCase> cases = {
        {"header only", headerBytes(), {}, kEndsCleanly, Detail::None},
        {"header one byte short", headerBytes().substr(0, 35), {}, Err::FILE_TYPE, Detail::Path},
        {"wrong magic", traceBytes({a}, "", FileHeader{"TX", "KvPinger", "UNIX"}), {}, Err::FILE_TYPE, Detail::Path},
        {"component continues after the name",
         traceBytes({a}, "", headerNaming("KvPingerXYZ12345", "UNIX")),
         {"a"},
         kEndsCleanly,
         Detail::None},
        {"component differs in its first byte",
         traceBytes({a}, "", headerNaming("XvPinger", "UNIX")),
         {},
         Err::FILE_TYPE,
         Detail::Path},
        {"component differs in its eighth byte",
         traceBytes({a}, "", headerNaming("KvPingeR", "UNIX")),
         {},
         Err::FILE_TYPE,
         Detail::Path},
        {"component one byte short",
         traceBytes({a}, "", headerNaming("KvPinge", "UNIX")),
         {},
         Err::FILE_TYPE,
         Detail::Path},
        {"os name continues after the name",
         traceBytes({a}, "", headerNaming("KvPinger", "UNIXWARE")),
         {"a"},
         kEndsCleanly,
         Detail::None},
        {"os name differs", traceBytes({a}, "", headerNaming("KvPinger", "UNIY")), {}, Err::FILE_TYPE, Detail::Path},
        {"zero tail", traceBytes({a, next}, kvtrace::zeroTail(200)), {"a", "next"}, kEndsCleanly, Detail::None},
        {"zero marker before garbage",
         traceBytes({a}, kvtrace::zeroTail(4) + kvtrace::garbageTail(200)),
         {"a"},
         kEndsCleanly,
         Detail::None},
        {"text length 0 then a record",
         traceBytes({textRecord(""), next}),
         {kNoText, "next"},
         kEndsCleanly,
         Detail::None},
        {"text length 5 then a record",
         traceBytes({textRecord("hello"), next}),
         {"hello", "next"},
         kEndsCleanly,
         Detail::None},
        {"trailer right after five text bytes", headerBytes() + unpadded, {}, Err::FILE_ETC, Detail::None},
        {"bad trailer", traceBytes({badTrailer}), {}, Err::FILE_ETC, Detail::None},
        {"fourth trailer byte unchecked", traceBytes({unusedFourthByte}), {"a"}, kEndsCleanly, Detail::None},
        {"text length larger than the text",
         traceBytes({lyingRecord("abcd", 8), next}),
         {},
         Err::FILE_ETC,
         Detail::None},
        {"non-NUL padding joins the text", traceBytes({padded}), {"abcX"}, kEndsCleanly, Detail::None},
        {"NUL inside the text ends it",
         traceBytes({textRecord(std::string("ab\0cd", 5))}),
         {"ab"},
         kEndsCleanly,
         Detail::None},
        {"file ends inside the text area", headerBytes() + cut.substr(0, 70), {}, Err::FILE_READ, Detail::Path},
        {"file ends inside the trailer", traceBytes({a}) + cut.substr(0, 74), {"a"}, Err::FILE_READ, Detail::Path},
        {"text length one past the file", traceBytes({lyingRecord("abcd", 5)}), {}, Err::FILE_READ, Detail::Path},
        // Claims of up to 4 GiB: refused before anything is allocated for them,
        // and without wrapping round to a small length that "END" would satisfy.
        {"text length 0xFFFFFFFF", traceBytes({lyingRecord("END", 0xFFFFFFFFu)}), {}, Err::FILE_READ, Detail::Path},
        {"text length 0xFFFFFFFD", traceBytes({lyingRecord("END", 0xFFFFFFFDu)}), {}, Err::FILE_READ, Detail::Path},
        {"text length 0x7FFFFFFF", traceBytes({lyingRecord("END", 0x7FFFFFFFu)}), {}, Err::FILE_READ, Detail::Path},
    };
    // Text areas up to LARGE_TEXT bytes, trailer included, are read in the
    // block; a larger one gets a buffer of its own.
    const std::size_t inBlock = CKvTraceReader::LARGE_TEXT - 4;
    // inBlock text bytes plus the four-byte trailer reach LARGE_TEXT. The record below has one
    // byte more, which pushes its area past that limit, so the two sit on either side of the
    // switch to a separate buffer.
    const Record largest = textRecord(std::string(inBlock, 'b'));
    const Record large = textRecord(std::string(inBlock + 1, 'L'));
    const std::string largeBytes = kvtrace::renderRecord(large);
    cases.push_back({"largest text in the block",
                     traceBytes({a, largest, next}),
                     {"a", largest.text, "next"},
                     kEndsCleanly,
                     Detail::None});
    cases.push_back(
        {"text of its own", traceBytes({a, large, next}), {"a", large.text, "next"}, kEndsCleanly, Detail::None});
    // Dropping the last byte cuts the large record inside its trailer, after its full header.
    // FILE_READ follows, and "a" is still kept.
    cases.push_back({"text of its own cut short",
                     traceBytes({a}) + largeBytes.substr(0, largeBytes.size() - 1),
                     {"a"},
                     Err::FILE_READ,
                     Detail::Path});
    Record largeBadTrailer = large;
    largeBadTrailer.trailer = "ENX";
    cases.push_back(
        {"text of its own with a bad trailer", traceBytes({a, largeBadTrailer}), {"a"}, Err::FILE_ETC, Detail::None});
    // Every tail from one byte up to one byte short of a record header is taken as an unfinished
    // record, and reading ends cleanly.
    for (std::size_t n = 1; n < kvtrace::kRecordHeaderSize; ++n) {
        cases.push_back({std::to_string(n) + " garbage bytes after the last record",
                         traceBytes({a}, kvtrace::garbageTail(n)),
                         {"a"},
                         kEndsCleanly,
                         Detail::None});
    }
    return cases;
}

TEST(TraceReaderTest, ReadsEachLayoutAsTheFormatSays) {
    kvtest::TempDir dir;
    const std::string path = dir.file("case.trc");
    for (const LayoutCase& c : layoutCases()) {
        SCOPED_TRACE(c.name);
        kvtest::writeFile(path, c.bytes);
        const long peakBefore = peakResidentKiB();
        Outcome outcome = readFile(path);
        // 64 * 1024 KiB is 64 MiB. A case claiming a text of up to 4 GiB must not make the reader
        // take memory for it.
        EXPECT_LT(peakResidentKiB() - peakBefore, 64 * 1024) << "memory taken for a claimed length";
        EXPECT_EQ(outcome.texts, c.texts);
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(outcome.errnum, 0);  // nothing here makes a system call fail
        EXPECT_EQ(outcome.detail, c.detail == Detail::Path ? path : "");
    }
}

TEST(TraceReaderTest, DecodesEveryHeaderFieldBigEndian) {
    Record record = textRecord("hello");
    record.marker = 0x80000001u;
    record.timestamp = {0, 3, 0xBEEF, 1, 8, 5, 9, 42};
    record.word28 = 0xFFFFFFFFu;
    record.word32 = 0x11223344u;
    record.label = "twelve-chars";
    record.word48 = 9;
    record.kind = 7;
    record.word60 = 0xA0B0C0D0u;
    std::string bytes = traceBytes({record});
    // Patched by hand, so that the order is not only the writer's word.
    const std::size_t at = kvtrace::kFileHeaderSize;
    // Bytes 01 02 03 04 at record offset 8, read big-endian, give word08 0x01020304. Read
    // little-endian, they would give 0x04030201.
    bytes.replace(at + 8, 4, "\x01\x02\x03\x04");
    // Offset 12 holds the year: 0x07 * 256 + 0xD6 = 1792 + 214 = 2006, replacing the 0 the writer
    // was given.
    bytes.replace(at + 12, 2, "\x07\xD6");
    kvtest::TempDir dir;
    kvtest::writeFile(dir.file("t.trc"), bytes);

    TestReader reader;
    reader.initialize(dir.file("t.trc").c_str(), nullptr, nullptr);
    ASSERT_TRUE(reader.nextRecord());
    const TraceRecordHeader& r = reader._record;
    EXPECT_EQ(r.marker, 0x80000001u);
    EXPECT_EQ(r.word08, 0x01020304u);
    EXPECT_EQ(r.timestamp.year, 2006);
    EXPECT_EQ(r.timestamp.month, 3);
    EXPECT_EQ(r.timestamp.day, 1);
    EXPECT_EQ(r.timestamp.hour, 8);
    EXPECT_EQ(r.timestamp.minute, 5);
    EXPECT_EQ(r.timestamp.second, 9);
    EXPECT_EQ(r.timestamp.millisecond, 42);
    EXPECT_EQ(r.word28, 0xFFFFFFFFu);
    EXPECT_EQ(r.word32, 0x11223344u);
    // label is compared over its full size, not as a NUL-terminated string. The twelve characters
    // fill it exactly.
    EXPECT_EQ(std::string(r.label, sizeof(r.label)), "twelve-chars");
    EXPECT_EQ(r.word48, 9u);
    EXPECT_EQ(r.kind, 7u);
    EXPECT_EQ(r.textLength, 5u);
    EXPECT_EQ(r.word60, 0xA0B0C0D0u);
    EXPECT_STREQ(reader._text, "hello");
}

TEST(TraceReaderTest, OpenFailuresKeepTheCauseUnderTheReadersLocation) {
    kvtest::TempDir dir;
    const std::string missing = dir.file("missing.trc");
    struct Case {
        const char* name;
        const char* path;
        int type;
        int errnum;
        std::string detail;
    } cases[] = {
        {"null path", nullptr, Err::PROC_ARGUMENT, 0, ""},
        {"empty path", "", Err::PROC_ARGUMENT, 0, ""},
        {"missing file", missing.c_str(), Err::FILE_OPEN, ENOENT, missing},
        {"directory", dir.path().c_str(), Err::FILE_READ, EISDIR, dir.path()},
    };
    // A null or empty path is refused with no errno or detail. A missing file fails at open with
    // ENOENT, while a directory opens and then fails on read with EISDIR.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestReader reader;
        try {
            reader.initialize(c.path, "KvPinger", "UNIX");
            ADD_FAILURE() << "initialize did not throw";
        } catch (Err& e) {
            EXPECT_EQ(e.getType(), c.type);
            EXPECT_EQ(e.getErrno(), c.errnum);
            EXPECT_EQ(std::string(e.getDetail()), c.detail);
            EXPECT_STREQ(e.getMessage(), "");
            // The location in toString is the reader's own source, while errno and detail keep the
            // underlying cause.
            EXPECT_NE(std::string(e.toString()).find("corekittrc"), std::string::npos) << e.toString();
        }
    }
}

TEST(TraceReaderTest, NextRecordWithoutAnOpenFileIsFileInit) {
    kvtest::TempDir dir;
    TestReader fresh;
    TestReader failedOpen;
    // After a failed initialize the reader behaves like one never initialized: both then throw
    // FILE_INIT with no errno.
    EXPECT_THROW(failedOpen.initialize(dir.file("missing.trc").c_str(), nullptr, nullptr), Err);
    for (TestReader* reader : {&fresh, &failedOpen}) {
        try {
            reader->nextRecord();
            ADD_FAILURE() << "nextRecord did not throw";
        } catch (Err& e) {
            EXPECT_EQ(e.getType(), Err::FILE_INIT);
            EXPECT_EQ(e.getErrno(), 0);
        }
    }
}

TEST(TraceReaderTest, InitializeAgainStartsOverOnAnotherFile) {
    kvtest::TempDir dir;
    kvtest::writeFile(dir.file("one.trc"), traceBytes({textRecord("one-a"), textRecord("one-b")}));
    kvtest::writeFile(dir.file("two.trc"), traceBytes({textRecord("two-a"), textRecord("two-b")}));
    kvtest::writeFile(dir.file("bad.trc"), traceBytes({textRecord("x")}, "", FileHeader{"XX", "", ""}));

    TestReader reader;
    reader.initialize(dir.file("one.trc").c_str(), "KvPinger", "UNIX");
    ASSERT_TRUE(reader.nextRecord());
    EXPECT_STREQ(reader._text, "one-a");
    // The failed initialize comes in the middle of reading one.trc. readAll then initializes again
    // on two.trc, which must be read from its first record with nothing left over.
    EXPECT_THROW(reader.initialize(dir.file("bad.trc").c_str(), nullptr, nullptr), Err);

    Outcome outcome = readAll(reader, dir.file("two.trc"));
    EXPECT_EQ(outcome.texts, (std::vector<std::string>{"two-a", "two-b"}));
    EXPECT_EQ(outcome.error, kEndsCleanly);
}

// Records of every length, large texts among them, read back whole across
// the edges of the blocks the file is read in.
TEST(TraceReaderTest, ReadsRecordsAcrossTheBlocksOfTheFile) {
    std::vector<Record> records;
    std::vector<std::string> texts;
    std::size_t size = kvtrace::kFileHeaderSize;
    // Records are added until the file is at least three blocks long, so reads cross at least two
    // block edges.
    for (std::size_t i = 0; size < 3 * static_cast<std::size_t>(CKvTraceReader::BLOCK_SIZE); ++i) {
        // Every 97th record, starting with the first, has over 70000 bytes of text. The rest have
        // (i * 37) % 300 bytes: for example, i = 5 gives 185 and i = 9 gives 333 % 300 = 33. This
        // makes record edges land at changing offsets within the blocks.
        const std::size_t length = i % 97 == 0 ? 70000 + i : (i * 37) % 300;
        std::string text(length, static_cast<char>('a' + i % 26));
        records.push_back(textRecord(text));
        texts.push_back(text.empty() ? kNoText : text);
        size += kvtrace::renderRecord(records.back()).size();
    }
    kvtest::TempDir dir;
    kvtest::writeFile(dir.file("blocks.trc"), traceBytes(records));
    Outcome outcome = readFile(dir.file("blocks.trc"));
    EXPECT_EQ(outcome.error, kEndsCleanly);
    // Compared with == inside EXPECT_TRUE, so a failure prints only the counts and not the long
    // texts.
    EXPECT_TRUE(outcome.texts == texts) << outcome.texts.size() << " of " << texts.size() << " records";
}

// The records of a file the monitor may be writing, through the public side
// of the reader alone: its date and time and text, and a record cut by the
// end of the file ends them without an error.
TEST(TraceReaderTest, GivesTheRecordsOfALiveFileToAnyCaller) {
    Record first = textRecord("first");
    first.timestamp = {2026, 12, 0, 1, 8, 0, 13, 185};
    Record empty = textRecord("");
    const std::string cut = kvtrace::renderRecord(textRecord("being written"));
    kvtest::TempDir dir;
    kvtest::writeFile(dir.file("live.trc"), traceBytes({first, empty}) + cut.substr(0, cut.size() - 2));

    CKvTraceReader reader;
    // In live mode, a record cut inside its trailer ends the reading with false. A plain read
    // gives FILE_READ for such a cut, as in the layout cases.
    reader.setLive(true);
    reader.initialize(dir.file("live.trc").c_str(), "KvPinger", "UNIX");
    ASSERT_TRUE(reader.nextRecord());
    const TraceTimestamp& t = reader.getRecord().timestamp;
    EXPECT_EQ(std::vector<int>({t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond}),
              std::vector<int>({2026, 12, 1, 8, 0, 13, 185}));
    EXPECT_STREQ(reader.getText(), "first");
    ASSERT_TRUE(reader.nextRecord());
    // The empty record still counts as a record, but its text pointer is null, not an empty
    // string.
    EXPECT_EQ(reader.getText(), nullptr);
    EXPECT_FALSE(reader.nextRecord());
    EXPECT_EQ(reader.getText(), nullptr);
    // Once reading has ended, the current record reads as cleared, with marker 0.
    EXPECT_EQ(reader.getRecord().marker, 0u);
    EXPECT_FALSE(reader.nextRecord()) << "a live file that ended at a cut stays ended";
}

// However a valid file is cut short, reading gives a prefix of its records and
// then ends or reports the cut; it never reads past what is there.
TEST(TraceReaderTest, FileCutAtAnyLengthEndsOrFailsCleanly) {
    const std::vector<Record> records = {textRecord("first"), textRecord(""), textRecord("abc"), textRecord("four"),
                                         textRecord("seventeen bytes!!")};
    const std::string whole = traceBytes(records);
    std::vector<std::size_t> recordEnds;
    std::size_t end = kvtrace::kFileHeaderSize;
    for (const Record& record : records) {
        end += kvtrace::renderRecord(record).size();
        recordEnds.push_back(end);
    }
    kvtest::TempDir dir;
    const std::string path = dir.file("cut.trc");
    // Every length from 0 to the whole file, so cuts land in the file header, in each record
    // header, in each text area and in each trailer.
    for (std::size_t length = 0; length <= whole.size(); ++length) {
        SCOPED_TRACE("length " + std::to_string(length));
        kvtest::writeFile(path, whole.substr(0, length));
        Outcome outcome = readFile(path);
        if (length < kvtrace::kFileHeaderSize) {
            EXPECT_EQ(outcome.error, Err::FILE_TYPE);
            continue;
        }
        std::size_t complete = 0;
        std::size_t start = kvtrace::kFileHeaderSize;
        // complete counts the records ending at or before the cut, and start is where the first
        // unfinished one begins.
        while (complete < recordEnds.size() && recordEnds[complete] <= length) {
            start = recordEnds[complete++];
        }
        // With less than a record header after start, the reader ends cleanly; with a full header,
        // it reads on and fails on the missing bytes. For example, a cut three bytes after the
        // first record gives complete = 1 and a clean end with "first".
        const bool cutInsideText = length - start >= kvtrace::kRecordHeaderSize;
        EXPECT_EQ(outcome.error, cutInsideText ? Err::FILE_READ : kEndsCleanly);
        ASSERT_EQ(outcome.texts.size(), complete);
        for (std::size_t i = 0; i < complete; ++i) {
            EXPECT_EQ(outcome.texts[i], records[i].text.empty() ? kNoText : records[i].text);
        }
    }
}

}  // namespace
