// Staging of the live trace files, conversion into the work CSV and the work
// files a run leaves (none, or with -d all of them, listed).
#include <regex>
#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace e2e {
namespace {

using Lines = std::vector<std::string>;

// `kOlder` converts into an "ICMP SEND" history line and `kNewer` into a "DOWN" line, each padded
// to a fixed width before the bracketed host, as the first test's expected history shows.
const char kOlder[] = "ICMP: web01(192.0.2.10): echo request seq=1";
const char kNewer[] = "[C] DOWN : web01(192.0.2.10): no answer";
// Adds nothing to `CommandTest` beyond giving these cases their own name.
class StagingTest : public CommandTest {};

// Trace #2 holds the older records, so it is converted first.
TEST_F(StagingTest, BothTracesGiveTheirRecordsOldestFirstAndNoWorkFileStays) {
    writeTrace(2, {record(kOlder, 0, 1)});
    // `record(text, 5, 0)` shows as 08:05:00:000 and `record(text, 0, 1)` as 08:00:01:000, so the
    // header spans from trace #2's record to trace #1's.
    writeTrace(1, {record(kNewer, 5, 0)});
    kvtest::RunResult result = run(kTypical);
    ASSERT_EQ(result.status, 0) << result.out;
    // Without -d the console has no temporary-file line, only ruler, bar and the result.
    EXPECT_EQ(result.out, console({kRuler, kFullBar, "kvlnscan: success."}));
    EXPECT_EQ(kvtest::readFile(path("hist.txt")),
              outputHeader("2026/12/01 08:00:01:000", "2026/12/01 08:05:00:000", localHostName()) +
                  "2026/12/01 08:00:01:000,ICMP SEND     [web01(192.0.2.10)],\n"
                  "2026/12/01 08:05:00:000,DOWN          [web01(192.0.2.10)],\n");
    // Only the output is left: the lock, both trace copies and the work CSV are all removed after
    // a successful run.
    EXPECT_EQ(leftovers(), Lines{"hist.txt"});
}

TEST_F(StagingTest, OneMissingTraceIsNoError) {
    writeTrace(2, {record(kOlder, 0, 1)});
    kvtest::RunResult result = run(with(kTypical, {"-d"}));
    ASSERT_EQ(result.status, 0) << result.out;
    Lines out = kvtest::lines(result.out);
    // The four lines are ruler, bar, the listing and the result; with -d the "kvlnscan: " prefix
    // moves to the listing, so the result line stands bare.
    ASSERT_EQ(out.size(), 4u);
    // Copy #1 was never made, so only copy #2 and the work CSV are listed.
    EXPECT_TRUE(std::regex_match(
        out[2], std::regex("kvlnscan: temporary file=" + path("") + R"(kvlnscan\d{14}_*2\.trc,temporary file=)" +
                           path("") + R"(kvlnscan\d{14}_*\.csv)")))
        << out[2];
    EXPECT_EQ(out[3], "success.");
    // With -d the work files are kept, here the copy of trace #2 and the work CSV.
    EXPECT_EQ(workFiles().size(), 2u);
}

TEST_F(StagingTest, NoTraceAtAllIsNoSuchDataAfterSixtyFivePercent) {
    kvtest::RunResult result = run(kTypical);
    EXPECT_EQ(result.status, 1);
    // With no live trace the progress bar stops at 65 percent before the message.
    EXPECT_EQ(kvtest::lines(result.out), (Lines{kRuler, barLine(65), "kvlnscan: no such data."}));
    // A failed run removes its lock and work files too.
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(StagingTest, TracesWithoutTextRecordsAreNoSuchData) {
    kvtrace::Record other = record(kOlder, 0, 1);
    // Kind 3 is a record kind the conversion skips, so trace #1 gives no line.
    other.kind = 3;
    writeTrace(1, {other});
    // Trace #2 exists but holds no records at all.
    writeTrace(2, {});
    kvtest::RunResult result = run(kTypical);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(kvtest::lines(result.out).back(), "kvlnscan: no such data.");
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(StagingTest, DetailListsEveryWorkFileAndKeepsThem) {
    writeTrace(1, {record(kNewer, 5, 0)});
    writeTrace(2, {record(kOlder, 0, 1)});
    kvtest::RunResult result = run(with(kTypical, {"-d"}));
    ASSERT_EQ(result.status, 0) << result.out;
    Lines out = kvtest::lines(result.out);
    ASSERT_EQ(out.size(), 4u);
    // Each work file is named "kvlnscan", fourteen digits and optional underscores; the listing
    // order is copy #1, copy #2, then the CSV.
    const std::string entry = "temporary file=" + path("") + R"(kvlnscan\d{14}_*)";
    EXPECT_TRUE(std::regex_match(
        out[2], std::regex("kvlnscan: " + entry + R"(1\.trc,)" + entry + R"(2\.trc,)" + entry + R"(\.csv)")))
        << out[2];
    EXPECT_EQ(workFiles().size(), 3u);
    // The live trace keeps its bytes: staging copies it rather than moving it.
    EXPECT_EQ(kvtest::readFile(path("trc/KvPinger#1.trc")), traceBytes({record(kNewer, 5, 0)}));
}

TEST_F(StagingTest, InputTraceSkipsStagingAndListsOnlyTheWorkCsv) {
    kvtest::writeFile(path("saved.trc"), traceBytes({record(kOlder, 0, 1), record(kNewer, 5, 0)}));
    kvtest::RunResult result = run(with(kTypical, {"-i", "saved.trc", "-d"}));
    ASSERT_EQ(result.status, 0) << result.out;
    Lines out = kvtest::lines(result.out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[1], kFullBar);
    EXPECT_TRUE(
        std::regex_match(out[2], std::regex("kvlnscan: temporary file=" + path("") + R"(kvlnscan\d{14}_*\.csv)")))
        << out[2];
    // With -i the header names no local host.
    EXPECT_EQ(kvtest::lines(kvtest::readFile(path("hist.txt"))).at(0),
              "from [2026/12/01 08:00:01:000] to [2026/12/01 08:05:00:000]  (kvlnscan Ver 1.0 S)");
}

// Damaged traces end the run with a message that names the file's role (or,
// for a file the operator named, its path), never with a crash.
TEST_F(StagingTest, DamagedTracesAreReportedByTheirRole) {
    kvtrace::Record badTrailer = record(kOlder, 0, 1);
    badTrailer.trailer = "XYZ";
    kvtrace::Record claimsTooMuch = record(kOlder, 0, 1);
    // A stored text length far larger than the whole file, so reading the text must fail.
    claimsTooMuch.storedTextLength = 0xFFFFFFF0u;
    kvtrace::TraceFile otherComponent;
    otherComponent.header.componentName = "Other";
    otherComponent.records = {record(kOlder, 0, 1)};

    writeTrace(1, {badTrailer});
    // A damaged live trace is reported by its role, with no path.
    EXPECT_EQ(kvtest::lines(run(kTypical).out).back(), "kvlnscan: invalid history.");

    kvtest::writeFile(path("trc/KvPinger#1.trc"), kvtrace::renderFile(otherComponent));
    // A header naming another component is rejected as a damaged history as well.
    EXPECT_EQ(kvtest::lines(run(kTypical).out).back(), "kvlnscan: invalid history.");

    kvtest::writeFile(path("input.trc"), kvtrace::renderFile(otherComponent));
    // The same file named with -i is reported with the path the operator gave.
    EXPECT_EQ(kvtest::lines(run(with(kTypical, {"-i", "input.trc"})).out).back(), "kvlnscan: open error. [input.trc]");

    kvtest::writeFile(path("input.trc"), traceBytes({claimsTooMuch}));
    kvtest::RunResult result = run(with(kTypical, {"-i", "input.trc"}));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(kvtest::lines(result.out).back(), "kvlnscan: read error. [input.trc]");
    // The failed run leaves only the input, untouched.
    EXPECT_TRUE(leftovers() == Lines{"input.trc"});
}

TEST_F(StagingTest, InputTraceWithoutRecordsIsNoSuchDataAtTheOutputStep) {
    kvtest::writeFile(path("empty.trc"), traceBytes({}));
    kvtest::RunResult result = run(with(kTypical, {"-i", "empty.trc"}));
    EXPECT_EQ(result.status, 1);
    // Here the bar reaches 80 percent before "no such data.", a later step than the 65 percent of
    // a run without live traces.
    EXPECT_EQ(kvtest::lines(result.out), (Lines{kRuler, barLine(80), "kvlnscan: no such data."}));
    EXPECT_EQ(leftovers(), Lines{"empty.trc"});
}

}  // namespace
}  // namespace e2e
