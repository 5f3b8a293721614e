// Finding the last record of text of a pair of traces from their ends: the
// records followed back, and every shape of end that gives no guess, so that
// the read finds the window's end itself.
#include "kvlnrpttail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvtestsupport.h"
#include "kvtracewriter.h"

namespace {

using kvtrace::Record;

Record text(int minute, const std::string& body) {
    Record record;
    record.timestamp.minute = static_cast<std::uint16_t>(minute);
    record.text = body;
    return record;
}

Record otherKind(int minute, const std::string& body) {
    Record record = text(minute, body);
    record.kind = 7;
    return record;
}

// The records of a file without its header, as scanTail sees a whole file.
std::string recordsOf(const std::vector<Record>& records) {
    std::string bytes;
    for (const Record& record : records) {
        bytes += kvtrace::renderRecord(record);
    }
    return bytes;
}

// "minute N at byte B", "no text", or "none" for what a scan found.
std::string found(const kvreport::TailScan& scan) {
    if (scan.offset) {
        return "minute " + std::to_string(scan.time.minute) + " at byte " + std::to_string(*scan.offset);
    }
    return scan.noText ? "no text" : "none";
}

TEST(TailScanTest, FollowsTheRecordsBackToTheLastOfText) {
    const Record a = text(1, "ICMP: web01(192.0.2.10): echo request seq=1"),
                 b = text(2, "[C] DOWN : web01(192.0.2.10)");
    const std::string ab = recordsOf({a, b});
    const std::string afterA = std::to_string(kvtrace::kFileHeaderSize + kvtrace::renderRecord(a).size());
    const std::string bytesA = std::to_string(kvtrace::kFileHeaderSize);
    const struct {
        const char* name;
        std::string records;
        bool whole;
        std::string expected;
    } cases[] = {
        {"the last record is of text", ab, true, "minute 2 at byte " + afterA},
        {"records of other kinds after it", recordsOf({a, otherKind(3, "x"), otherKind(4, "")}), true,
         "minute 1 at byte " + bytesA},
        {"a text of no bytes is a record of text", recordsOf({a, text(5, "")}), true, "minute 5 at byte " + afterA},
        {"bytes after the last record", ab + "xyz!", true, "none"},
        {"the last record cut short", ab.substr(0, ab.size() - 6), true, "none"},
        {"a whole file of other kinds", recordsOf({otherKind(3, "x")}), true, "no text"},
        {"the end of a longer file of other kinds", recordsOf({otherKind(3, "x")}), false, "none"},
        {"a file of its header alone", "", true, "no text"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(found(kvreport::scanTail(c.records, kvtrace::kFileHeaderSize, c.whole)), c.expected) << c.name;
    }
}

// The newer file of a pair just rotated holds no record of text yet: the
// last one is the older file's.
TEST(TailScanTest, AnEmptyNewerFileLeadsBackToTheOlder) {
    kvtest::TempDir dir;
    const std::string older = dir.putFile("2.trc", kvtrace::renderFile({{}, {text(1, "a"), text(2, "b")}, ""}));
    const std::string newer = dir.putFile("1.trc", kvtrace::renderFile({{}, {otherKind(3, "c")}, ""}));
    const std::optional<kvreport::LastText> last = kvreport::guessLastText({older, newer});
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->file, 0u);
    EXPECT_EQ(last->time.minute, 2);
    EXPECT_FALSE(kvreport::guessLastText({older, dir.file("missing.trc")}).has_value());
}

}  // namespace
