// The monitor writes and rotates its trace files while a run copies them: a
// copy may end inside a record or before its file header is complete, and
// the files may be renamed between the two copies. A run still gives every
// complete record once, in order; a file the operator names with -i is read
// as it stands.
#include <sys/stat.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace e2e {
namespace {

using Lines = std::vector<std::string>;
using Records = std::vector<kvtrace::Record>;

Records events(const std::string& what, int minute, int count) {
    Records records;
    for (int i = 0; i < count; ++i) {
        records.push_back(record("[C] DOWN : web01(192.0.2.10): " + what + " " + std::to_string(i), minute, i));
    }
    return records;
}

class LiveTraceTest : public CommandTest {
protected:
    // The output of a run over these traces with nothing changing under it.
    std::string outputOf(const Records& second, const Records& first) {
        writeTrace(2, second);
        writeTrace(1, first);
        return successfulOutput(kTypical);
    }

    // What the monitor does: #1 becomes #2 (the old #2 is gone) and a new #1 starts.
    void rotate(const Records& fresh) {
        ASSERT_EQ(std::rename(path("trc/KvPinger#1.trc").c_str(), path("trc/KvPinger#2.trc").c_str()), 0);
        writeTrace(1, fresh);
    }

    // #1's records go to #2 and #1 starts over with fresh ones: by a rename,
    // or with #2 written anew and #1 emptied in place (the same file, smaller).
    enum class Restart { ByRename, InPlace };
    void startOver(Restart how, const Records& records, const Records& fresh) {
        if (how == Restart::ByRename) {
            rotate(fresh);
            return;
        }
        struct stat before {};
        ASSERT_EQ(stat(path("trc/KvPinger#1.trc").c_str(), &before), 0);
        writeTrace(2, records);
        writeTrace(1, fresh);
        struct stat after {};
        ASSERT_EQ(stat(path("trc/KvPinger#1.trc").c_str(), &after), 0);
        ASSERT_EQ(after.st_ino, before.st_ino);
        ASSERT_LT(after.st_size, before.st_size);
    }

    // The monitor starts #1 over once the run has copied it, before it copies
    // #2: the run must give every record of the traces as they are after
    // that, each once.
    void expectEachRecordOnceAfter(Restart how) {
        const Records older = events("older", 0, 3);
        const Records middle = events("middle", 5, 3);
        const Records newest = events("newest", 10, 1);
        const std::string expected = outputOf(middle, newest);
        writeTrace(2, older);
        writeTrace(1, middle);
        auto process = start(kTypical, "copied-1");
        for (int stops = 0; process->waitStopped(); ++stops) {
            if (stops == 0) {
                startOver(how, middle, newest);
            }
            process->resume();
        }
        kvtest::RunResult result = process->finish();
        EXPECT_EQ(kvtest::lines(result.out), (Lines{kRuler, kFullBar, "kvlnscan: success."}));
        const std::string output = takeFile("hist.txt");
        EXPECT_EQ(output, expected);
        const Lines lines = kvtest::lines(output);
        EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), lines.size()) << output;
        EXPECT_EQ(leftovers(), Lines{});
    }
};

TEST_F(LiveTraceTest, LastRecordCutShortEndsTheLiveTraceButIsDamageInAnInputFile) {
    const Records older = events("older", 0, 2);
    const Records newer = events("newer", 5, 2);
    const std::string expected = outputOf(older, {newer[0]});
    const std::string whole = traceBytes(newer);
    const std::string complete = traceBytes({newer[0]});
    // From the first byte of the last record's text area to its trailer's last.
    for (size_t length = complete.size() + kvtrace::kRecordHeaderSize; length < whole.size(); ++length) {
        SCOPED_TRACE("cut at " + std::to_string(length));
        kvtest::writeFile(path("trc/KvPinger#1.trc"), whole.substr(0, length));
        kvtest::RunResult result = run(kTypical);
        EXPECT_EQ(kvtest::lines(result.out), (Lines{kRuler, kFullBar, "kvlnscan: success."}));
        EXPECT_EQ(takeFile("hist.txt"), expected);

        kvtest::writeFile(path("cut.trc"), whole.substr(0, length));
        result = run(with(kTypical, {"-i", "cut.trc"}));
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(kvtest::lines(result.out).back(), "kvlnscan: read error. [cut.trc]");
        EXPECT_EQ(leftovers(), Lines{"cut.trc"});
    }
}

// A trace the monitor has just created holds no records yet.
TEST_F(LiveTraceTest, TraceShorterThanItsHeaderHoldsNoRecords) {
    const Records older = events("older", 0, 2);
    const std::string expected = outputOf(older, {});
    const std::string header = traceBytes({});
    for (size_t length = 0; length < header.size(); ++length) {
        SCOPED_TRACE("header of " + std::to_string(length) + " bytes");
        kvtest::writeFile(path("trc/KvPinger#1.trc"), header.substr(0, length));
        EXPECT_EQ(kvtest::lines(run(kTypical).out), (Lines{kRuler, kFullBar, "kvlnscan: success."}));
        EXPECT_EQ(takeFile("hist.txt"), expected);
    }
    // Without the other trace there is nothing to show.
    std::remove(path("trc/KvPinger#2.trc").c_str());
    EXPECT_EQ(kvtest::lines(run(kTypical).out), (Lines{kRuler, barLine(65), "kvlnscan: no such data."}));
    // A file the operator names must be a whole trace file.
    kvtest::writeFile(path("short.trc"), header.substr(0, 20));
    EXPECT_EQ(kvtest::lines(run(with(kTypical, {"-i", "short.trc"})).out).back(), "kvlnscan: open error. [short.trc]");
    EXPECT_EQ(leftovers(), Lines{"short.trc"});
}

// Rotated between the two copies, the pair would hold the same records
// twice and the older ones not at all: the run copies the pair again.
TEST_F(LiveTraceTest, RotationDuringStagingCopiesThePairAgain) { expectEachRecordOnceAfter(Restart::ByRename); }

// A monitor may also start a trace over in place: the same file, emptied and
// written anew, after its records went to #2. The copy of #1 made before
// that holds the records that #2 holds now; the pair is copied again.
TEST_F(LiveTraceTest, TraceStartedOverInPlaceDuringStagingCopiesThePairAgain) {
    expectEachRecordOnceAfter(Restart::InPlace);
}

TEST_F(LiveTraceTest, MonitorThatKeepsRotatingEndsTheRunAfterThreeStagings) {
    writeTrace(2, events("older", 0, 3));
    writeTrace(1, events("newer", 5, 3));
    auto process = start(kTypical, "copied-1");
    int stops = 0;
    for (; process->waitStopped(); ++stops) {
        rotate(events("rotation", 10 + stops, 3));
        process->resume();
    }
    kvtest::RunResult result = process->finish();
    EXPECT_EQ(stops, 3);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(kvtest::lines(result.out), (Lines{kRuler, barLine(35), "kvlnscan: reference error. [history]"}));
    EXPECT_EQ(leftovers(), Lines{});
}

}  // namespace
}  // namespace e2e
