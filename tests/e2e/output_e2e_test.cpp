// The output step: the two output forms, the settings file, -t, and what a
// failed run leaves behind.
#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace e2e {
namespace {

using Lines = std::vector<std::string>;

// One record of every event the readable form tells, for web01, plus records
// of other hosts and records that name web01 without an event.
const std::vector<kvtrace::Record> kHistory = {
    record("ICMP: web01(192.0.2.10): echo request seq=1", 0, 1),
    record("ICMP: db01(198.51.100.20): echo request seq=2", 0, 2),
    record("[C] DOWN : web01(192.0.2.10): no answer for 3 polls", 0, 3),
    record("[T] - linkDown: web01 192.0.2.10( ifIndex=2 ) [AR=F]", 0, 4),
    record("[T] - linkUp: web01 192.0.2.10( ifIndex=2 ) [AR=T:1]", 0, 5),
    record("[C] UP : web01(192.0.2.10): status changed", 0, 6),
    record("[T] - linkUp: web01 192.0.2.10( ifIndex=2 ) [AR=T:2]", 0, 7),
    record("SNMP: web01(192.0.2.10): sysUpTime ok", 0, 8),
    record("ICMP: web02(192.0.2.100): echo request seq=3", 0, 9),
};

// These are the readable lines expected from kHistory with no settings file. Only records naming
// this host that carry an event appear, so the other hosts' records and the SNMP record are
// absent. Records whose host is written with parentheses keep them, while trap records show the
// host and address separated by a space. The trap at 0:05 appears as DOWN -> UP and the one at
// 0:07 as AUTO RECOVERY.
const char kMsgLines[] =
    "2026/12/01 08:00:01:000,ICMP SEND     [web01(192.0.2.10)],\n"
    "2026/12/01 08:00:03:000,DOWN          [web01(192.0.2.10)],\n"
    "2026/12/01 08:00:04:000,UP -> DOWN    [web01 192.0.2.10],\n"
    "2026/12/01 08:00:05:000,DOWN -> UP    [web01 192.0.2.10],\n"
    "2026/12/01 08:00:06:000,UP            [web01(192.0.2.10)],\n"
    "2026/12/01 08:00:07:000,AUTO RECOVERY [web01 192.0.2.10],\n";

// A work-CSV-form file as -t takes it: an empty line, then records.
const char kWorkCsv[] =
    "\n"
    "2026/12/01 08:00:01:000,0,0,0,kvpinger,0,0x0,2,41,ICMP: web01(192.0.2.10): echo request,\n"
    "2026/12/01 08:00:02:000,0,0,0,kvpinger,0,0x0,2,38,ICMP: db01(198.51.100.20): echo,\n"
    "2026/12/01 08:00:03:000,0,0,0,kvpinger,0,0x0,2,30,[C] UP : web01(192.0.2.10): ok,\n";

class OutputTest : public CommandTest {};

TEST_F(OutputTest, PlainRunWithoutSettingsWritesEventLines) {
    writeTrace(2, kHistory);
    // With no kvlnscan.ini and no -m the readable form is used. The header's span runs from the
    // trace's first record to its last, 0:01 to 0:09, even though the last one belongs to another
    // host.
    kvtest::RunResult result = run(kTypical);
    ASSERT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(kvtest::readFile(path("hist.txt")),
              outputHeader("2026/12/01 08:00:01:000", "2026/12/01 08:00:09:000", localHostName()) + kMsgLines);
}

TEST_F(OutputTest, SettingsFileSwitchesToConfiguredCsvColumns) {
    writeTrace(2, kHistory);
    // The settings name columns 10 and 1, yet each line shows the date-time before the text. The
    // two other forms checked below also print columns in work-CSV order, whatever order the
    // settings list them in.
    kvtest::writeFile(path("kvlnscan.ini"), "# columns of the history\n[standard]\ncolumns = 10, 1\n");
    ASSERT_EQ(run(kTypical).status, 0);
    Lines out = kvtest::lines(kvtest::readFile(path("hist.txt")));
    // The SNMP record has no event and was missing from the readable form, but it appears here
    // because every record naming the host is kept.
    ASSERT_EQ(out.size(), 2u + 7u);  // every record naming web01, event or not
    EXPECT_EQ(out[2], "2026/12/01 08:00:01:000,ICMP: web01(192.0.2.10): echo request seq=1,");
    EXPECT_EQ(out[8], "2026/12/01 08:00:08:000,SNMP: web01(192.0.2.10): sysUpTime ok,");
}

TEST_F(OutputTest, ModeSectionAndItsFallBack) {
    writeTrace(2, kHistory);
    kvtest::writeFile(path("kvlnscan.ini"), "[standard]\ncolumns = 1\n[wide]\ncolumns = 1,5,10\n");

    // -m wide selects the [wide] section, so columns 1, 5 and 10 give the date-time, the label and
    // the text.
    ASSERT_EQ(run(with(kTypical, {"-m", "wide"})).status, 0);
    EXPECT_EQ(kvtest::lines(kvtest::readFile(path("hist.txt"))).at(2),
              "2026/12/01 08:00:01:000,kvpinger,ICMP: web01(192.0.2.10): echo request seq=1,");

    // There is no [full] section, so the run warns and falls back to [standard], whose column 1
    // leaves only the date-time. A warning still ends with status 0, and the lines after the first
    // one carry no "kvlnscan:" prefix.
    kvtest::RunResult result = run(with(kTypical, {"-m", "full"}));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(kvtest::lines(result.out), (Lines{kRuler, kFullBar, "kvlnscan: invalid configuration. [mode \"full\"]",
                                                "operates by default...continues.", "success."}));
    EXPECT_EQ(kvtest::lines(kvtest::readFile(path("hist.txt"))).at(2), "2026/12/01 08:00:01:000,");
}

TEST_F(OutputTest, MissingSettingsWithModeWarnsAndUsesDefaultColumns) {
    writeTrace(2, kHistory);
    // With -m and no settings file at all, the warning says [file]. The fallback columns are the
    // date-time and the text in CSV form, not the readable form of a run without -m.
    kvtest::RunResult result = run(with(kTypical, {"-m", "full"}));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(kvtest::lines(result.out), (Lines{kRuler, kFullBar, "kvlnscan: invalid configuration. [file]",
                                                "operates by default...continues.", "success."}));
    EXPECT_EQ(kvtest::lines(kvtest::readFile(path("hist.txt"))).at(2),
              "2026/12/01 08:00:01:000,ICMP: web01(192.0.2.10): echo request seq=1,");
}

TEST_F(OutputTest, WorkCsvGivenWithTIsFilteredDirectly) {
    kvtest::writeFile(path("work.csv"), kWorkCsv);
    // -t skips copying and conversion and filters the given work CSV directly. The header's host
    // is empty, and the span comes from the file's first and last records. The file is read but
    // neither changed nor removed.
    kvtest::RunResult result = run(with(kTypical, {"-t", "work.csv"}));
    ASSERT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(kvtest::lines(result.out), (Lines{kRuler, kFullBar, "kvlnscan: success."}));
    EXPECT_EQ(kvtest::readFile(path("hist.txt")),
              outputHeader("2026/12/01 08:00:01:000", "2026/12/01 08:00:03:000", "") +
                  "2026/12/01 08:00:01:000,ICMP: web01(192.0.2.10): echo request,\n"
                  "2026/12/01 08:00:03:000,[C] UP : web01(192.0.2.10): ok,\n");
    EXPECT_EQ(kvtest::readFile(path("work.csv")), kWorkCsv);
    EXPECT_EQ(leftovers(), (Lines{"hist.txt", "work.csv"}));
}

TEST_F(OutputTest, CarriageReturnLineFeedInTheInputIsRefused) {
    // One line ending in a carriage return and line feed is enough to fail the run. The bar stops
    // at 80, in the filtering step, and no output file is left.
    kvtest::writeFile(path("work.csv"), std::string(kWorkCsv) + "2026/12/01 08:00:04:000,web01\r\n");
    kvtest::RunResult result = run(with(kTypical, {"-t", "work.csv"}));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(kvtest::lines(result.out), (Lines{kRuler, barLine(80), "kvlnscan: invalid linefeed code."}));
    EXPECT_TRUE(leftovers() == Lines{"work.csv"});
}

TEST_F(OutputTest, NoMatchingRecordRemovesTheOutputFile) {
    writeTrace(2, kHistory);
    // An older output file already exists; when no record matches, the run removes it too, rather
    // than leaving the old history in place.
    kvtest::writeFile(path("hist.txt"), "an older history");
    kvtest::RunResult result = run({"-a", "192.0.2.99", "-h", "nohost", "-o", "hist.txt"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(kvtest::lines(result.out), (Lines{kRuler, barLine(80), "kvlnscan: no such data."}));
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(OutputTest, FailedRunWithDetailKeepsEverythingAndListsItAfterTheError) {
    writeTrace(2, kHistory);
    // With -d a failed run keeps the output and its work files, and prints the full error line
    // followed by the list of temporary files.
    kvtest::RunResult result = run({"-a", "192.0.2.99", "-h", "nohost", "-o", "hist.txt", "-d"});
    EXPECT_EQ(result.status, 1);
    Lines out = kvtest::lines(result.out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[2].rfind("kvlnscan: error=[kvlnscanout.cpp(", 0), 0u) << out[2];
    EXPECT_NE(out[2].find("type=DEFAULT : detail= : message=no such data.]"), std::string::npos) << out[2];
    EXPECT_EQ(out[3].rfind("temporary file=", 0), 0u) << out[3];
    EXPECT_TRUE(kvtest::exists(path("hist.txt")));
    // Only trace #2 exists, so only its copy and the work CSV remain as work files.
    EXPECT_EQ(workFiles().size(), 2u);  // copy #2 and the work CSV
}

TEST_F(OutputTest, OutputThatCannotBeCreatedNamesTheOutputFile) {
    writeTrace(2, kHistory);
    // A directory takes the output's name, so creating the output fails. The bar stands at 5,
    // before copying reaches 15, and the directory is left as it was.
    kvtest::makeDir(path("taken"));
    kvtest::RunResult result = run({"-a", "192.0.2.10", "-h", "web01", "-o", "taken"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(kvtest::lines(result.out), (Lines{kRuler, barLine(5), "kvlnscan: open error. [taken]"}));
    EXPECT_EQ(leftovers(), Lines{"taken"});
}

}  // namespace
}  // namespace e2e
