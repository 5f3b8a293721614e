/*
 * Checks CKvTraceConverter::convertCSV end to end. Each test builds trace bytes with the kvtrace
 * writer, stores them in a temporary directory, converts them into the fixture's work CSV and
 * compares that file byte for byte. convertCSV returns the number of records written. It returns
 * -1, touching nothing, when the input is missing, not a regular file or unreadable. It throws
 * CKvToolException on a damaged file, with a message worded for the kind of file. The kind
 * argument also decides whether a cut file is a live copy that ends quietly or an operator's file
 * that fails. Every conversion writes an empty line before its records.
 */
#include "kvlnscantrc.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Columns 1 to 8 of a record the writer builds with its defaults.
const char kDefaultColumns[] = "2026/12/01 08:00:00:000,0,0,0,kvpinger,0,0x0,2,";
// Longest line the converter writes, line feed included; the cut test expects a long line to come
// out at exactly this size.
const int kLineLimit = CKvTraceConverter::LINE_SIZE - 1;

// A record with the writer's defaults except its text; per kDefaultColumns those render as the
// 2026/12/01 timestamp, label kvpinger and kind 2.
Record textRecord(const std::string& text) {
    Record record;
    record.text = text;
    return record;
}

Record labelled(const std::string& label, const std::string& text) {
    Record record = textRecord(text);
    record.label = label;
    return record;
}

// Only kind 2 records are converted below; kinds 1 and 3 are skipped without being counted, as the
// empty-line test shows.
Record ofKind(std::uint32_t kind, const std::string& text) {
    Record record = textRecord(text);
    record.kind = kind;
    return record;
}

// Expected CSV line for a default record: column 9 is the length of the text, then the text and a
// closing comma, so "one" gives kDefaultColumns + "3,one,\n".
std::string defaultLine(const std::string& text) {
    return kDefaultColumns + std::to_string(text.size()) + "," + text + ",\n";
}

// A whole file: the given header (the default one if none), the records and an empty tail.
std::string traceBytes(const std::vector<Record>& records, const FileHeader& header = FileHeader()) {
    return kvtrace::renderFile({header, records, ""});
}

// The search resumes after the inserted value, so a value that itself contains the token is not
// replaced again and the loop still ends.
std::string replaceAll(std::string text, const std::string& token, const std::string& value) {
    for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size())) {
        text.replace(at, token.size(), value);
    }
    return text;
}

class TraceConverterTest : public ::testing::Test {
protected:
    // Each call overwrites the named file, so cases in a loop can reuse one name.
    std::string writeTrace(const std::string& name, const std::vector<Record>& records) {
        kvtest::writeFile(dir.file(name), traceBytes(records));
        return dir.file(name);
    }

    // Output always goes to work.csv; append false replaces what it held, true adds after it.
    int convert(int kind, const std::string& input, bool append) {
        return converter.convertCSV(kind, input.c_str(), csv().c_str(), append);
    }

    std::string csv() const { return dir.file("work.csv"); }

    kvtest::TempDir dir{kvtest::Reach::Everyone};
    CKvTraceConverter converter;
};

TEST_F(TraceConverterTest, RendersEachRecordAsOneLine) {
    // The third timestamp part (0xFFFF) never reaches the line, word32 is printed signed so
    // 0xFFFFFFFF gives -1, and word60 is printed in lower-case hex.
    Record full = labelled("label", "hello");
    full.timestamp = {2006, 3, 0xFFFF, 1, 8, 5, 9, 42};
    full.word32 = 0xFFFFFFFFu;
    full.word08 = 7;
    full.word28 = 8;
    full.word48 = 9;
    full.word60 = 0xFF;
    // Fields are zero-padded to a minimum width but neither cut nor range-checked: year 7 gives
    // 0007, month 123 takes three digits, and minute 60, second 99 and millisecond 65535 pass
    // unchanged.
    Record padded = textRecord("x");
    padded.timestamp = {7, 123, 0, 1, 0, 60, 99, 65535};
    padded.word60 = 0x10;
    // Bounds of the signed printing: 0x80000000 gives -2147483648, 0x7FFFFFFF gives 2147483647 and
    // 0xFFFFFFFE gives -2.
    Record extremes = textRecord("x");
    extremes.word32 = 0x80000000u;
    extremes.word08 = 0x7FFFFFFFu;
    extremes.word28 = 0xFFFFFFFEu;
    extremes.word60 = 0xDEADBEEFu;
    // In the text a comma or line feed becomes '.', a carriage return is dropped and blanks at
    // both ends are trimmed, while the length column keeps the stored length: "a,b\r\nc " gives
    // 7,a.b.c. The label gets the same replacements but keeps its blanks.
    struct Case {
        const char* name;
        Record record;
        std::string line;
    } cases[] = {
        {"every column", full, "2006/03/01 08:05:09:042,-1,7,8,label,9,0xff,2,5,hello,\n"},
        {"numbers shorter and longer than their width", padded,
         "0007/123/01 00:60:99:65535,0,0,0,kvpinger,0,0x10,2,1,x,\n"},
        {"extreme values", extremes,
         "2026/12/01 08:00:00:000,-2147483648,2147483647,-2,kvpinger,0,0xdeadbeef,2,1,x,\n"},
        {"no text", textRecord(""), std::string(kDefaultColumns) + "0,,\n"},
        {"commas and line breaks in the text", textRecord("a,b\r\nc "), std::string(kDefaultColumns) + "7,a.b.c,\n"},
        {"blanks at the ends of the text", textRecord(" \t in\t ner \t "),
         std::string(kDefaultColumns) + "13,in\t ner,\n"},
        {"text of blanks only", textRecord(" \t "), std::string(kDefaultColumns) + "3,,\n"},
        {"commas and line breaks in the label", labelled("a,b\nc\rd", "t"),
         "2026/12/01 08:00:00:000,0,0,0,a.b.cd,0,0x0,2,1,t,\n"},
        {"label of 12 characters", labelled("abcdefghijkl", "t"),
         "2026/12/01 08:00:00:000,0,0,0,abcdefghijkl,0,0x0,2,1,t,\n"},
        {"blanks in the label stay", labelled(" x\t", "t"), "2026/12/01 08:00:00:000,0,0,0, x\t,0,0x0,2,1,t,\n"},
    };
    // Each case rewrites one.trc and, without append, the whole CSV, so only its own line follows
    // the opening empty line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(convert(CKvTraceConverter::KIND_INPUT, writeTrace("one.trc", {c.record}), false), 1);
        EXPECT_EQ(kvtest::readFile(csv()), "\n" + c.line);
    }
}

// Text length that makes the line, with its comma and line feed, one byte
// longer than the limit (overshoot 1) or exactly as long (overshoot 0).
std::size_t textLengthFor(int overshoot) {
    // Steps through lengths from zero until the rendered default line, line feed included, has the
    // wanted size.
    for (std::size_t length = 0;; ++length) {
        if (static_cast<int>(defaultLine(std::string(length, 'x')).size()) == kLineLimit + overshoot) {
            return length;
        }
    }
}

TEST_F(TraceConverterTest, CutsLongLinesAtTheLimitKeepingTheLineFeed) {
    struct Case {
        const char* name;
        std::size_t textLength;
        bool keepsComma;
    } cases[] = {
        {"fits exactly", textLengthFor(0), true},
        {"one byte too long", textLengthFor(1), false},
        {"far too long", 3000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text(c.textLength, 'x');
        convert(CKvTraceConverter::KIND_INPUT, writeTrace("long.trc", {textRecord(text)}), false);
        const std::vector<std::string> lines = kvtest::lines(kvtest::readFile(csv()));
        // Two lines: the opening empty line and the one record.
        ASSERT_EQ(lines.size(), 2u);
        // The split drops line feeds, so one is added back to measure the full written line.
        const std::string line = lines[1] + "\n";
        ASSERT_EQ(line.size(), static_cast<std::size_t>(kLineLimit));
        // The line keeps its first kLineLimit - 1 bytes and then a line feed. When the whole line
        // fits exactly, only its own line feed is replaced and the closing comma stays; with one
        // byte more, the comma is the byte cut.
        EXPECT_EQ(line, defaultLine(text).substr(0, kLineLimit - 1) + "\n");
        EXPECT_EQ(line[kLineLimit - 2] == ',', c.keepsComma);
    }
}

TEST_F(TraceConverterTest, EachConversionOpensWithAnEmptyLineAndSkipsOtherKinds) {
    const std::string three = writeTrace(
        "three.trc", {ofKind(1, "skip"), textRecord("one"), textRecord("two"), ofKind(3, "skip"), textRecord("three")});
    const std::string single = writeTrace("single.trc", {textRecord("four")});
    const std::string none = writeTrace("none.trc", {});
    kvtest::writeFile(csv(), "old\n");

    // Kinds 1 and 3 are skipped and not counted, and append false drops the old line.
    EXPECT_EQ(convert(CKvTraceConverter::KIND_TRACE2, three, false), 3);
    std::string expected = "\n" + defaultLine("one") + defaultLine("two") + defaultLine("three");
    EXPECT_EQ(kvtest::readFile(csv()), expected);

    // Appending writes another empty line before the new records.
    EXPECT_EQ(convert(CKvTraceConverter::KIND_TRACE1, single, true), 1);
    expected += "\n" + defaultLine("four");
    EXPECT_EQ(kvtest::readFile(csv()), expected);

    // A file with no records still gets its empty line and returns 0.
    EXPECT_EQ(convert(CKvTraceConverter::KIND_TRACE1, none, true), 0);
    EXPECT_EQ(kvtest::readFile(csv()), expected + "\n");

    // KIND_INPUT without append replaces everything written so far.
    EXPECT_EQ(convert(CKvTraceConverter::KIND_INPUT, single, false), 1);
    EXPECT_EQ(kvtest::readFile(csv()), "\n" + defaultLine("four"));
}

// Both an operator's file and a live copy return -1 and leave the CSV with its old line even
// though append is false.
void expectNotConverted(CKvTraceConverter& converter, const std::string& input, const std::string& csv) {
    kvtest::writeFile(csv, "old\n");
    for (int kind : {CKvTraceConverter::KIND_INPUT, CKvTraceConverter::KIND_TRACE1}) {
        EXPECT_EQ(converter.convertCSV(kind, input.c_str(), csv.c_str(), false), -1);
        EXPECT_EQ(kvtest::readFile(csv), "old\n");
    }
}

TEST_F(TraceConverterTest, InputThatIsNoRegularFileGivesMinusOneAndLeavesTheCsv) {
    expectNotConverted(converter, dir.file("missing.trc"), csv());
    kvtest::makeDir(dir.file("directory.trc"));
    expectNotConverted(converter, dir.file("directory.trc"), csv());
}

TEST_F(TraceConverterTest, UnreadableInputGivesMinusOneAndLeavesTheCsv) {
    const std::string input = writeTrace("locked.trc", {textRecord("a")});
    // Mode 0 alone does not stop a privileged reader, so the conversion runs unprivileged.
    chmod(input.c_str(), 0);
    kvtest::runUnprivileged(dir, [&] { expectNotConverted(converter, input, csv()); });
}

// Path means the exception's detail must equal the case's file path; None means the detail is
// empty.
enum class Detail { None, Path };

TEST_F(TraceConverterTest, WordsEachFailureForTheKindOfFile) {
    Record badTrailer = textRecord("b");
    badTrailer.trailer = "ENX";
    Record huge = textRecord("END");
    // A stored text length far past the end of the file.
    huge.storedTextLength = 0xFFFFFFFFu;
    const std::string otherComponent = traceBytes({textRecord("a")}, FileHeader{"TR", "KvOther", "UNIX"});
    const std::string otherOs = traceBytes({textRecord("a")}, FileHeader{"TR", "KvPinger", "WIN"});
    // Header 36, record "a" 72, then 70 of the 76 bytes of "hello": the file ends 6 bytes into its
    // 8-byte text area.
    const std::string cutText = traceBytes({textRecord("a"), textRecord("hello")}).substr(0, 36 + 72 + 70);
    // CSV after one good record was written before the failure.
    const std::string afterGood = "\n" + defaultLine("a");
    const int input = CKvTraceConverter::KIND_INPUT;
    const int trace1 = CKvTraceConverter::KIND_TRACE1;
    const int trace2 = CKvTraceConverter::KIND_TRACE2;
    // <path> stands for the trace file; "old" is what the work CSV held before.
    struct Case {
        const char* name;
        int kind;
        std::string bytes;
        // Expected getType(); getErrno() is 0 in every case here.
        int type;
        Detail detail;
        const char* message;
        // A header fault leaves the old CSV. A fault in a record comes after the empty line and
        // any complete records before it have been written.
        std::string csvAfter;
    } cases[] = {
        {"other component, operator's file", input, otherComponent, Err::FILE_TYPE, Detail::Path,
         "open error. [<path>]", "old\n"},
        {"other component, copy #1", trace1, otherComponent, Err::FILE_TYPE, Detail::Path, "invalid history.", "old\n"},
        {"other component, copy #2", trace2, otherComponent, Err::FILE_TYPE, Detail::Path, "invalid history.", "old\n"},
        {"other OS, copy #2", trace2, otherOs, Err::FILE_TYPE, Detail::Path, "invalid history.", "old\n"},
        {"short header, operator's file", input, traceBytes({}).substr(0, 20), Err::FILE_TYPE, Detail::Path,
         "open error. [<path>]", "old\n"},
        {"bad trailer, copy #1", trace1, traceBytes({textRecord("a"), badTrailer}), Err::FILE_ETC, Detail::None,
         "invalid history.", afterGood},
        {"bad trailer, operator's file", input, traceBytes({textRecord("a"), badTrailer}), Err::FILE_ETC, Detail::None,
         "open error. [<path>]", afterGood},
        {"text cut short, operator's file", input, cutText, Err::FILE_READ, Detail::Path, "read error. [<path>]",
         afterGood},
        {"text length past the file, operator's file", input, traceBytes({huge}), Err::FILE_READ, Detail::Path,
         "read error. [<path>]", "\n"},
    };
    // One converter for all: a message must name the file of its own call.
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("case" + std::to_string(++index) + ".trc");
        kvtest::writeFile(path, c.bytes);
        kvtest::writeFile(csv(), "old\n");
        try {
            convert(c.kind, path, false);
            ADD_FAILURE() << "convertCSV did not throw";
        } catch (Err& e) {
            EXPECT_EQ(e.getType(), c.type);
            EXPECT_EQ(e.getErrno(), 0);
            // The detail holds the path for FILE_TYPE and FILE_READ and is empty for the trailer
            // fault, whatever the kind.
            EXPECT_EQ(std::string(e.getDetail()), c.detail == Detail::Path ? path : "");
            EXPECT_EQ(std::string(e.getMessage()), replaceAll(c.message, "<path>", path));
        }
        EXPECT_EQ(kvtest::readFile(csv()), c.csvAfter);
    }
}

// A copy of a live trace ends where the monitor had got to: inside the text
// area or trailer of its last record, or before the end of its file header.
// It holds the complete records before that point. The same bytes named by
// the operator are a damaged file.
TEST_F(TraceConverterTest, LiveCopiesEndAtTheCutTheOperatorsFileFails) {
    const std::string whole = traceBytes({textRecord("a"), textRecord("hello")});
    // 36 header + 72 for record "a" + 64 for the record header of "hello" = 172; the whole file is
    // 172 + 8 + 4 = 184 bytes.
    const size_t lastText = 36 + 72 + 64;  // where the text area of "hello" begins
    // Lengths tried: 0 to 35, a cut file header, and 172 to 183, a cut inside the last text area
    // or trailer.
    for (size_t length = 0; length < whole.size(); ++length) {
        if (length >= 36 && length < lastText) {
            continue;  // a cut record header ends the records for every file alike
        }
        SCOPED_TRACE("cut at " + std::to_string(length));
        const std::string path = dir.file("cut.trc");
        kvtest::writeFile(path, whole.substr(0, length));
        const bool headerCut = length < 36;
        for (int kind : {CKvTraceConverter::KIND_TRACE1, CKvTraceConverter::KIND_TRACE2}) {
            // A cut file header gives no records but still the empty line; a cut in the last
            // record keeps "a".
            EXPECT_EQ(convert(kind, path, false), headerCut ? 0 : 1);
            EXPECT_EQ(kvtest::readFile(csv()), headerCut ? "\n" : "\n" + defaultLine("a"));
        }
        const Err e = kvtest::raised<Err>([&] { convert(CKvTraceConverter::KIND_INPUT, path, false); });
        // The operator's file fails as a wrong type when its header is cut and as a read error
        // when its last record is.
        EXPECT_EQ(e.getType(), headerCut ? Err::FILE_TYPE : Err::FILE_READ);
        EXPECT_EQ(std::string(e.getMessage()), (headerCut ? "open error. [" : "read error. [") + path + "]");
    }
    // A text length damaged in the middle of a live copy looks the same as a
    // cut: the records end there.
    Record huge = textRecord("lost");
    // Under KIND_TRACE2 the conversion stops at the damaged length without throwing: "b" after it
    // is lost and the count is 1.
    huge.storedTextLength = 0xFFFFFFF0u;
    EXPECT_EQ(convert(CKvTraceConverter::KIND_TRACE2, writeTrace("huge.trc", {textRecord("a"), huge, textRecord("b")}),
                      false),
              1);
    // The same converter reads a whole file afterwards: the cut is forgotten.
    EXPECT_EQ(
        convert(CKvTraceConverter::KIND_TRACE1, writeTrace("whole.trc", {textRecord("a"), textRecord("b")}), false), 2);
}

TEST_F(TraceConverterTest, FailuresOfTheWorkFilesSayTemporaryFile) {
    const std::string trace = writeTrace("good.trc", {textRecord("a")});
    // Its parent directory does not exist, so opening the CSV fails with ENOENT.
    const std::string unreachable = dir.file("missing/work.csv");
    try {
        converter.convertCSV(CKvTraceConverter::KIND_INPUT, trace.c_str(), unreachable.c_str(), false);
        ADD_FAILURE() << "convertCSV did not throw";
    } catch (Err& e) {
        EXPECT_EQ(e.getType(), Err::FILE_OPEN);
        EXPECT_EQ(e.getErrno(), ENOENT);
        EXPECT_EQ(std::string(e.getDetail()), unreachable);
        EXPECT_STREQ(e.getMessage(), "open error. [temporary file]");
    }
    try {
        // An empty CSV path is refused as FILE_PATH with errno 0; the message speaks of the
        // temporary file, not the trace.
        convert(CKvTraceConverter::KIND_TRACE1, "", false);
        ADD_FAILURE() << "convertCSV did not throw";
    } catch (Err& e) {
        EXPECT_EQ(e.getType(), Err::FILE_PATH);
        EXPECT_EQ(e.getErrno(), 0);
        EXPECT_STREQ(e.getMessage(), "open error. [temporary file]");
    }
}

}  // namespace
