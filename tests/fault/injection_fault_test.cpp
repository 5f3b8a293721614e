// Every call of a typical run made to fail in turn: each memory allocation
// (through the kvfaultinject preload library), and each read, write, open,
// close, seek and stat system call (through strace's fault injection). Each
// run must still end as the command promises: a message it gives for that
// failure or "success." with the complete history, a fitting exit status, no
// signal, no lock or work file left, and the inputs untouched.
#include <cstdio>
#include <map>
#include <ostream>
#include <regex>
#include <string>

#include "fault_support.h"

namespace fault {
namespace {

const char kPreload[] = KVLNSCAN_FAULT_PRELOAD;

// A sanitizer's runtime brings its own allocator and reads files of its own
// at start: the preload and the refused calls would hit it, not the command.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

class InjectionTest : public FaultTest {
protected:
    // A history of a few dozen records: a run's allocations do not grow with
    // its records (some ninety), but every record takes each path once.
    explicit InjectionTest(int recordsPerTrace = 40) : recordsPerTrace_(recordsPerTrace) {}

    // Fewer runs than this would mean that the sweep missed most of a run.
    static constexpr int kLeastAllocations = 50;

    void SetUp() override {
        if (kSanitized) {
            GTEST_SKIP() << "refused calls would reach the sanitizer's runtime first";
        }
        writeTypicalHistory(recordsPerTrace_);
        expected_.output = cleanOutput(kTypical);
        before_ = inputs();
    }

    Lines preloadEnvironment(const std::string& variable, int n) const {
        return {std::string("LD_PRELOAD=") + kPreload, "KV_FAULT_PROGRAM=kvlnscan", variable + "=" + std::to_string(n),
                "KV_FAULT_LOG=" + log_};
    }

    // The first "fail ..." line of the preload's log: the refused allocation.
    std::string refusedAllocation() const {
        for (const std::string& line : kvtest::lines(kvtest::readFile(log_))) {
            if (line.rfind("fail ", 0) == 0) {
                return line;
            }
        }
        return "";
    }

    // Runs the typical run with allocation n refused (and, with variable
    // KV_FAIL_MALLOC_FROM, every later one) for n = first, first + stride...
    // until a run has nothing left to refuse. Returns the number of runs, and
    // for each last message the first n that gave it.
    int sweepAllocations(const std::string& variable, int first, const Expectation& expected,
                         std::map<std::string, int>* firstByMessage) {
        int runs = 0;
        for (int n = first;; n += sweepStride()) {
            std::remove(log_.c_str());
            kvtest::RunResult result = runWith(preloadEnvironment(variable, n), kTypical);
            std::string refused = refusedAllocation();
            if (refused.empty()) {
                EXPECT_EQ(result.status, 0) << result.out;
                break;
            }
            ++runs;
            const std::string problem = checkEnd(result, expected, before_);
            EXPECT_EQ(problem, "") << variable << "=" << n << " (" << refused << ")\n" << result.out;
            if (!problem.empty() && ++failures_ == kMostFailures) {
                break;
            }
            Lines messages = messagesOf(result.out);
            firstByMessage->emplace(messages.empty() || messages.back().empty() ? "<no message>" : messages.back(), n);
            clearResults();
        }
        return runs;
    }

    // A sweep stops after this many failed cases: they tend to come in runs.
    static const int kMostFailures = 10;

    const int recordsPerTrace_;
    const std::string log_ = logs_.file("fault.log");
    int failures_ = 0;
    Expectation expected_;
    std::map<std::string, std::string> before_;
};

std::string summary(const std::map<std::string, int>& firstByMessage) {
    std::string text;
    for (const auto& entry : firstByMessage) {
        text += "  " + entry.first + " (first at " + std::to_string(entry.second) + ")\n";
    }
    return text;
}

// One allocation refused at a time, from the first one the process makes to
// the last. valgrind then checks a sample, one run for each way a run ended,
// for leaks and bad memory use on that path.
TEST_F(InjectionTest, EachAllocationRefusedInTurn) {
    Expectation expected = expected_;
    expected.successMayReadFinished = true;
    std::map<std::string, int> firstByMessage;
    int runs = sweepAllocations("KV_FAIL_MALLOC", 1, expected, &firstByMessage);
    EXPECT_GT(runs * sweepStride(), kLeastAllocations);
    std::printf("allocations refused one at a time: %d runs, ending with\n%s", runs, summary(firstByMessage).c_str());

    const std::string valgrind = findProgram("valgrind");
    if (!e2e::testWrapper().empty()) {
        return;  // every run above already went through the wrapper
    }
    if (valgrind.empty()) {
        GTEST_SKIP() << "valgrind is not installed: the leak check of the sample is skipped";
    }
    const Lines memcheck{valgrind,
                         "-q",
                         "--error-exitcode=99",
                         "--leak-check=full",
                         "--errors-for-leak-kinds=definite,indirect",
                         "--soname-synonyms=somalloc=nouserintercepts",
                         "--log-file=" + logs_.file("valgrind.log")};
    // An older valgrind cannot read the debug information some compilers
    // write (DWARF 5 of clang 14 for one) and gives up or talks about it.
    kvtest::RunResult version = runWith({}, {"-v"}, {}, &memcheck);
    const std::string complaint = kvtest::readFile(logs_.file("valgrind.log"));
    if (version.status != 0 || messagesOf(version.out).size() != 1 || !complaint.empty()) {
        GTEST_SKIP() << "valgrind cannot check this build of the command:\n" << version.out << complaint;
    }
    std::printf("under valgrind: %zu of them\n", firstByMessage.size());
    for (const auto& entry : firstByMessage) {
        const int n = entry.second;
        kvtest::RunResult result = runWith(preloadEnvironment("KV_FAIL_MALLOC", n), kTypical, {}, &memcheck);
        EXPECT_NE(result.status, 99) << "KV_FAIL_MALLOC=" << n << ":\n" << kvtest::readFile(logs_.file("valgrind.log"));
        EXPECT_EQ(checkEnd(result, expected, before_), "") << "KV_FAIL_MALLOC=" << n << " under valgrind";
        clearResults();
    }
}

// From allocation n on, every one is refused: memory has run out for good.
// The first allocation is left alone: it is the C++ runtime's reserve for
// raising exceptions when memory is short, made before the command starts,
// and without it no failure could be reported at all.
TEST_F(InjectionTest, EveryAllocationRefusedFromSomePointOn) {
    Expectation expected = expected_;
    expected.successMayReadFinished = true;
    expected.failureMessageMayBeLost = true;
    std::map<std::string, int> firstByMessage;
    int runs = sweepAllocations("KV_FAIL_MALLOC_FROM", 2, expected, &firstByMessage);
    EXPECT_GT(runs * sweepStride(), kLeastAllocations);
    std::printf("allocations refused from n on: %d runs, ending with\n%s", runs, summary(firstByMessage).c_str());
}

// What a call refused by strace was about, from its line in the log.
struct Refused {
    std::string line;
    std::string file;  // the file behind its descriptor, or the path it names
};

Refused refusedCall(const std::string& log) {
    static const std::regex descriptor(R"re(^\d+\s+\w+\((-?\d+)<([^>]*)>)re");
    static const std::regex named(R"re(^\d+\s+\w+\([^"]*"([^"]*)")re");
    for (const std::string& line : kvtest::lines(kvtest::readFile(log))) {
        if (line.find("(INJECTED)") == std::string::npos) {
            continue;
        }
        std::smatch match;
        if (std::regex_search(line, match, named) && line.find("AT_FDCWD") != std::string::npos) {
            return {line, match[1]};
        }
        if (std::regex_search(line, match, descriptor)) {
            return {line, match[1] == "1" || match[1] == "2" ? "<console>" : std::string(match[2])};
        }
        return {line, ""};
    }
    return {};
}

struct RefusedSystemCall {
    const char* name;
    const char* error;
};

void PrintTo(const RefusedSystemCall& call, std::ostream* out) { *out << call.name << " " << call.error; }

class SystemCallTest : public InjectionTest, public ::testing::WithParamInterface<RefusedSystemCall> {
protected:
    // Files are written through buffers of 128 KiB: with a history this big
    // the work CSV and the output take several writes each, so refused writes
    // land in the middle of a file as well as in its close.
    SystemCallTest() : InjectionTest(1500) {}

    void SetUp() override {
        if (findProgram("strace").empty()) {
            GTEST_SKIP() << "strace is not installed";
        }
        if (!e2e::testWrapper().empty()) {
            GTEST_SKIP() << "strace would refuse the calls of the test wrapper, not the command's";
        }
        InjectionTest::SetUp();
        if (!IsSkipped()) {
            withoutFirst_ = outputWithout(1);
            withoutSecond_ = outputWithout(2);
        }
    }

    // The output of a run that finds only the other trace file, for a refused
    // probe of a trace file: a trace that cannot be examined counts as absent.
    std::string outputWithout(int trace) {
        const std::string name = path("trc/KvPinger#" + std::to_string(trace) + ".trc");
        std::rename(name.c_str(), (name + ".aside").c_str());
        std::string output = cleanOutput(kTypical);
        std::rename((name + ".aside").c_str(), name.c_str());
        return output;
    }

    // What a run with this call refused may end with.
    Expectation expectationFor(const Refused& refused) {
        static const std::regex workFile(R"(.*/kvlnscan\d{14}_*(1\.trc|2\.trc|\.csv)$)");
        Expectation expected = expected_;
        const std::string& file = refused.file;
        if (file == "<console>") {
            expected.consoleMayBeCut = true;
        } else if (file.find("KvPinger#1.trc") != std::string::npos) {
            expected.failureLabel = "[history]";
            expected.other = {withoutFirst_};
        } else if (file.find("KvPinger#2.trc") != std::string::npos) {
            expected.failureLabel = "[history]";
            expected.other = {withoutSecond_};
        } else if (std::regex_match(file, workFile)) {
            expected.failureLabel = "[temporary file]";
        } else if (file.size() >= 8 && file.compare(file.size() - 8, 8, "hist.txt") == 0) {
            expected.failureLabel = "hist.txt]";
        } else if (file.find("kvlnscan.lock") != std::string::npos) {
            expected.failureLabel = "exclusive error.";
        }
        return expected;
    }

    std::string withoutFirst_;
    std::string withoutSecond_;
};

// The dynamic loader reads and opens the libraries before the command runs;
// refusing those calls ends the process with the loader's own status 127.
bool isLoaderFile(const std::string& file) {
    return file.rfind("/lib", 0) == 0 || file.rfind("/usr/lib", 0) == 0 || file.rfind("/etc/ld.so", 0) == 0;
}

TEST_P(SystemCallTest, EachCallRefusedInTurn) {
    const std::string syscall = GetParam().name;
    const std::string error = GetParam().error;
    const std::string log = logs_.file("strace.log");
    int runs = 0;
    int own = 0;
    std::map<std::string, int> firstByMessage;
    for (int n = 1;; n += sweepStride()) {
        kvtest::RunResult result = runStraced(log, syscall, error, n, kTypical);
        Refused refused = refusedCall(log);
        std::remove(log.c_str());
        if (refused.line.empty()) {
            EXPECT_EQ(result.status, 0) << result.out;
            break;
        }
        ++runs;
        if (isLoaderFile(refused.file) && result.status == 127) {
            EXPECT_TRUE(result.out.empty());
        } else {
            own += refused.file.rfind(dir_.path(), 0) == 0 || refused.file.find('/') != 0 ? 1 : 0;
            const std::string problem = checkEnd(result, expectationFor(refused), before_);
            EXPECT_EQ(problem, "") << syscall << " " << n << ": " << refused.line << "\n" << result.out;
            if (!problem.empty() && ++failures_ == kMostFailures) {
                break;
            }
            Lines messages = messagesOf(result.out);
            firstByMessage.emplace(messages.empty() ? "<console cut>" : messages.back(), n);
        }
        clearResults();
    }
    EXPECT_GT(own, 0);
    std::printf("%s refused with %s: %d runs, %d of them on the command's own files or console, ending with\n%s",
                syscall.c_str(), error.c_str(), runs, own, summary(firstByMessage).c_str());
}

INSTANTIATE_TEST_SUITE_P(Calls, SystemCallTest,
                         ::testing::Values(RefusedSystemCall{"read", "EIO"}, RefusedSystemCall{"write", "ENOSPC"},
                                           RefusedSystemCall{"openat", "EACCES"}, RefusedSystemCall{"close", "EIO"},
                                           RefusedSystemCall{"lseek", "EIO"}, RefusedSystemCall{"newfstatat", "EIO"}),
                         [](const ::testing::TestParamInfo<RefusedSystemCall>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace fault
