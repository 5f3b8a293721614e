// Runs that are interrupted (Ctrl-C, kill, a closed terminal) or whose console
// goes away: they leave no lock, work file or output behind and end the way
// an interrupted command does, or they go on as if the console were there.
#include <csignal>
#include <map>
#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace e2e {
namespace {

using Lines = std::vector<std::string>;

class InterruptionTest : public CommandTest {
protected:
    InterruptionTest() {
        // Enough records that every loop of the run goes round many times.
        std::vector<kvtrace::Record> older;
        std::vector<kvtrace::Record> newer;
        for (int i = 0; i < 3000; ++i) {
            older.push_back(record("ICMP: web01(192.0.2.10): echo request seq=" + std::to_string(i), i / 60, i % 60));
            newer.push_back(record("[C] DOWN : web01(192.0.2.10): no answer seq=" + std::to_string(i), 50 + i / 600,
                                   i / 10 % 60, i % 10));
        }
        writeTrace(2, older);
        writeTrace(1, newer);
        traces_ = traces();
    }

    std::map<std::string, std::string> traces() const {
        return {{"1", kvtest::readFile(path("trc/KvPinger#1.trc"))},
                {"2", kvtest::readFile(path("trc/KvPinger#2.trc"))}};
    }

    // Stops the run at the point, checks that the bar shows the phase,
    // sends the signal and lets the run go on to its end.
    kvtest::RunResult interrupt(const Lines& arguments, const std::string& point, int percent, int signal) {
        auto process = start(arguments, point);
        if (!process->waitStopped()) {
            ADD_FAILURE() << "the run did not stop at " << point;
            return process->finish();
        }
        EXPECT_EQ(kvtest::lines(process->outputSoFar()).back(),
                  barLine(percent).substr(0, barLine(percent).rfind(' ')));
        process->signal(signal);
        process->resume();
        return process->finish();
    }

    std::map<std::string, std::string> traces_;
};

TEST_F(InterruptionTest, SignalEndsTheRunByItselfAndLeavesNothing) {
    struct Case {
        int signal;
        const char* name;
        const char* point;
        int percent;
    } cases[] = {
        {SIGINT, "SIGINT", "copying", 15},      {SIGINT, "SIGINT", "converting", 45},
        {SIGINT, "SIGINT", "filtering", 80},    {SIGTERM, "SIGTERM", "copying", 15},
        {SIGTERM, "SIGTERM", "converting", 45}, {SIGTERM, "SIGTERM", "filtering", 80},
        {SIGHUP, "SIGHUP", "copying", 15},      {SIGHUP, "SIGHUP", "converting", 45},
        {SIGHUP, "SIGHUP", "filtering", 80},    {SIGQUIT, "SIGQUIT", "started", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " while " + c.point);
        kvtest::RunResult result = interrupt(kTypical, c.point, c.percent, c.signal);
        EXPECT_EQ(result.signal, c.signal) << result.out;
        // The bar stops where the signal came: each long loop noticed it.
        EXPECT_EQ(kvtest::lines(result.out),
                  (Lines{kRuler, barLine(c.percent), "kvlnscan: interrupted. [" + std::string(c.name) + "]"}));
        EXPECT_EQ(leftovers(), Lines{});
        EXPECT_EQ(traces(), traces_);
    }
    EXPECT_EQ(run(kTypical).status, 0);
}

// With -d the files stay for a look, as after a failure, and are listed.
TEST_F(InterruptionTest, WithDetailTheFilesStayAndAreListed) {
    kvtest::RunResult result = interrupt(with(kTypical, {"-d"}), "converting", 45, SIGTERM);
    EXPECT_EQ(result.signal, SIGTERM);
    Lines out = kvtest::lines(result.out);
    ASSERT_EQ(out.size(), 4u) << result.out;
    EXPECT_EQ(out[1], barLine(45));
    EXPECT_EQ(out[2].rfind("kvlnscan: temporary file=", 0), 0u) << out[2];
    EXPECT_EQ(out[3], "interrupted. [SIGTERM]");
    EXPECT_EQ(workFiles().size(), 3u);
    EXPECT_TRUE(kvtest::exists(path("hist.txt")));
    EXPECT_FALSE(kvtest::exists(path("kvlnscan.lock")));
}

// A run whose console went away writes the same output and ends as usual.
TEST_F(InterruptionTest, ConsoleThatGoesAwayChangesNothing) {
    const std::string expected = successfulOutput(kTypical);
    {
        SCOPED_TRACE("the reading end of its pipe closed after the first line");
        auto process = start(kTypical, "started");
        ASSERT_TRUE(process->waitStopped());
        EXPECT_EQ(kvtest::lines(process->outputSoFar()).front(), kRuler);
        process->closeOutput();
        process->resume();
        kvtest::RunResult result = process->finish();
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(leftovers(), Lines{"hist.txt"});
        EXPECT_EQ(takeFile("hist.txt"), expected);
    }
    {
        SCOPED_TRACE("started with its standard output closed");
        Lines argv = with({"/bin/sh", "-c", "exec \"$0\" \"$@\" >&-", path("kvlnscan")}, kTypical);
        kvtest::RunResult result = kvtest::run(argv, dir_.path());
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(kvtest::readFile(path("hist.txt")), expected);
        EXPECT_EQ(leftovers(), Lines{"hist.txt"});
    }
    EXPECT_EQ(traces(), traces_);
}

}  // namespace
}  // namespace e2e
