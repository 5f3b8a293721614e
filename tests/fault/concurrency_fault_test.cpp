// Runs that meet in one directory: many started at once, and one killed in
// the middle of its work.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fault_support.h"

namespace fault {
namespace {

class ConcurrencyTest : public FaultTest {};

// Twenty runs in one directory, started together: the live traces, a trace
// named with -i and a work CSV named with -t, each run with its own output.
// Whoever holds the lock writes its history; the others are turned away with
// a message and touch nothing.
TEST_F(ConcurrencyTest, TwentyRunsAtOnceEachSucceedOrAreTurnedAway) {
    const int kRuns = 20;
    writeTypicalHistory(400);
    kvtest::writeFile(path("input.trc"), kvtest::readFile(path("trc/KvPinger#1.trc")));
    kvtest::RunResult detail = run(e2e::with(kTypical, {"-i", "input.trc", "-d"}));
    ASSERT_EQ(workFiles().size(), 1u) << detail.out;
    kvtest::writeFile(path("work.csv"), kvtest::readFile(path(workFiles()[0])));
    clearResults();

    const std::vector<Lines> kinds = {{}, {"-i", "input.trc"}, {"-t", "work.csv"}};
    std::vector<std::string> expected;
    for (const Lines& kind : kinds) {
        expected.push_back(cleanOutput(e2e::with(kTypical, kind)));
    }
    const auto before = inputs();

    const int rounds = e2e::testWrapper().empty() ? 3 : 1;
    for (int round = 0; round < rounds; ++round) {
        std::vector<kvtest::RunResult> results(kRuns);
        std::mutex mutex;
        std::condition_variable gate;
        bool open = false;
        std::vector<std::thread> threads;
        for (int i = 0; i < kRuns; ++i) {
            threads.emplace_back([&, i] {
                Lines arguments{"-a", "192.0.2.10", "-h", "web01", "-o", "out" + std::to_string(i) + ".txt"};
                arguments = e2e::with(arguments, kinds[i % kinds.size()]);
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    gate.wait(lock, [&] { return open; });
                }
                results[i] = runWith({}, arguments);
            });
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            open = true;
        }
        gate.notify_all();
        for (std::thread& thread : threads) {
            thread.join();
        }

        int successes = 0;
        Lines outputs;
        for (int i = 0; i < kRuns; ++i) {
            const std::string output = "out" + std::to_string(i) + ".txt";
            const Lines messages = messagesOf(results[i].out);
            if (results[i].status == 0) {
                ++successes;
                outputs.push_back(output);
                EXPECT_EQ(messages, Lines{"success."});
                EXPECT_EQ(kvtest::readFile(path(output)), expected[i % kinds.size()]) << output;
            } else {
                EXPECT_EQ(results[i].status, 1) << results[i].out << results[i].err;
                EXPECT_TRUE(messages == Lines{"already executed."} || messages == Lines{"exclusive error."})
                    << results[i].out;
                EXPECT_FALSE(kvtest::exists(path(output))) << output;
            }
        }
        EXPECT_GE(successes, 1);
        std::sort(outputs.begin(), outputs.end());
        Lines left;
        for (const std::string& name : leftovers()) {
            if (before.count(name) == 0) {
                left.push_back(name);
            }
        }
        EXPECT_EQ(left, outputs) << "round " << round;
        clearResults(outputs);
        EXPECT_EQ(changes(before, inputs()), "") << "round " << round;
        std::printf("round %d: %d of %d runs succeeded\n", round, successes, kRuns);
    }
}

// A run killed in the middle cannot release its lock; by design nothing ever
// takes a lock for stale, so every later run is turned away until someone
// removes it by hand, and then runs work again.
TEST_F(ConcurrencyTest, KilledRunLeavesItsLockUntilItIsRemovedByHand) {
    kvtrace::SampleOptions sample;
    sample.records = e2e::testWrapper().empty() ? 200000 : 20000;
    kvtrace::writeSample(sample, {path("trc/KvPinger#1.trc"), "", 0});
    const auto traces = inputs();

    // The shell notes its process number and becomes the command.
    const std::string pidFile = logs_.file("pid");
    kvtest::RunResult killed;
    std::thread background([&] {
        killed = runWith({}, kTypical, {"/bin/sh", "-c", "echo $$ > " + pidFile + "; exec \"$@\"", "sh"});
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((!kvtest::exists(path("kvlnscan.lock")) || kvtest::readFile(pidFile).empty()) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const pid_t pid = std::atoi(kvtest::readFile(pidFile).c_str());
    if (pid > 1) {
        kill(pid, SIGKILL);
    }
    background.join();
    ASSERT_EQ(killed.status, 128 + SIGKILL) << "the run ended before it was killed:\n" << killed.out;
    ASSERT_TRUE(kvtest::exists(path("kvlnscan.lock")));
    const Lines leftByKill = leftovers();

    kvtest::RunResult refused = run({"-a", "192.0.2.10", "-h", "web01", "-o", "other.txt"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(messagesOf(refused.out), Lines{"already executed."});
    EXPECT_EQ(leftovers(), leftByKill);

    ASSERT_EQ(unlink(path("kvlnscan.lock").c_str()), 0);
    kvtest::RunResult again = run({"-a", "192.0.2.10", "-h", "web01", "-o", "other.txt"});
    EXPECT_EQ(again.status, 0) << again.out;
    EXPECT_EQ(messagesOf(again.out), Lines{"success."});
    EXPECT_FALSE(kvtest::exists(path("kvlnscan.lock")));
    EXPECT_TRUE(kvtest::exists(path("other.txt")));
    clearResults({"hist.txt", "other.txt"});
    EXPECT_EQ(changes(traces, inputs()), "");
}

// Signals sent at every moment of a run, from before the lock to after the
// output: the run either ends by the signal with nothing of its own left, or
// had finished already and left its complete output. There is no moment at
// which a signal leaves a lock, a work file or a partial output behind.
TEST_F(ConcurrencyTest, SignalAtAnyMomentLeavesNothingHalfDone) {
    kvtrace::SampleOptions sample;
    sample.records = 20000;
    kvtrace::writeSample(sample, {path("trc/KvPinger#1.trc"), "", 0});
    const std::string expected = cleanOutput(kTypical);
    const auto before = inputs();
    const auto begin = std::chrono::steady_clock::now();
    run(kTypical);
    const auto runTime = std::chrono::steady_clock::now() - begin;
    clearResults();

    const int kRuns = e2e::testWrapper().empty() ? 40 : 8;
    const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
    int interrupted = 0;
    for (int i = 0; i < kRuns; ++i) {
        const int signal = kSignals[i % 3];
        auto process = start(kTypical, "");
        std::this_thread::sleep_for(runTime * (i + 1) / kRuns * 11 / 10);
        process->signal(signal);
        kvtest::RunResult result = process->finish();
        if (result.signal == signal) {
            ++interrupted;
            EXPECT_EQ(leftovers(), Lines{}) << "run " << i << ":\n" << result.out;
        } else {
            EXPECT_EQ(result.status, 0) << "run " << i << ":\n" << result.out;
            EXPECT_EQ(kvtest::readFile(path("hist.txt")), expected) << "run " << i;
            EXPECT_EQ(leftovers(), Lines{"hist.txt"}) << "run " << i;
        }
        clearResults();
        EXPECT_EQ(changes(before, inputs()), "") << "run " << i;
    }
    std::printf("%d of %d runs ended by their signal\n", interrupted, kRuns);
}

}  // namespace
}  // namespace fault
