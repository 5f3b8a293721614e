// What an interrupted run tells and how it ends: the first of the stop
// signals is the one named and the one the process ends by, whatever comes
// after it; a signal the command was started to ignore stays ignored.
#include "corekitsig.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>

#include "corekiterr.h"

namespace {

struct SignalPair {
    int first;
    int second;
    const char* firstName;
};

// In a child: both signals arrive, the name of the first is printed, and the
// process ends by the signal it noted. SIGQUIT would dump a core: none.
[[noreturn]] void interruptTwiceAndEnd(const SignalPair& pair) {
    const struct rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    CKvInterruption::catchSignals();
    std::raise(pair.first);
    std::raise(pair.second);
    std::fprintf(stderr, "[%s]", CKvInterruption::getSignalName());
    std::fflush(stderr);
    CKvInterruption::endBySignal();
}

TEST(InterruptionDeathTest, TheFirstSignalIsNamedAndEndsTheProcess) {
    const SignalPair pairs[] = {
        {SIGINT, SIGTERM, "SIGINT"},
        {SIGTERM, SIGINT, "SIGTERM"},
        {SIGHUP, SIGQUIT, "SIGHUP"},
        {SIGQUIT, SIGHUP, "SIGQUIT"},
    };
    for (const SignalPair& pair : pairs) {
        EXPECT_EXIT(interruptTwiceAndEnd(pair), ::testing::KilledBySignal(pair.first),
                    std::string("\\[") + pair.firstName + "\\]")
            << pair.firstName;
    }
}

// The long loops of a run ask check(), which raises once a signal came, so
// that the run ends through its ordinary clean-up.
TEST(InterruptionTest, CheckRaisesOnceASignalCame) {
    CKvInterruption::catchSignals();
    EXPECT_NO_THROW(CKvInterruption::check());
    std::raise(SIGTERM);
    std::raise(SIGINT);
    EXPECT_THROW(CKvInterruption::check(), CKvToolException);
    EXPECT_EQ(CKvInterruption::getSignal(), SIGTERM);
    EXPECT_STREQ(CKvInterruption::getSignalName(), "SIGTERM");
    CKvInterruption::reset();
    EXPECT_STREQ(CKvInterruption::getSignalName(), "");
}

// nohup starts a command with SIGHUP ignored: a closed terminal must then
// not stop the run.
TEST(InterruptionTest, ASignalIgnoredFromTheStartStaysIgnored) {
    std::signal(SIGHUP, SIG_IGN);
    CKvInterruption::catchSignals();
    std::raise(SIGHUP);
    EXPECT_FALSE(CKvInterruption::isRequested());
    CKvInterruption::reset();
}

}  // namespace
