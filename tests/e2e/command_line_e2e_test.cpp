// The command line, the version query, the lock and the file-creation mask,
// as an operator sees them on the console.
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "e2e_fixture.h"

namespace e2e {
namespace {

using Lines = std::vector<std::string>;

// A single record one second into the trace, enough to give a run something to convert where the
// content itself does not matter.
const std::vector<kvtrace::Record> kOneEvent = {record("ICMP: web01(192.0.2.10): echo request", 0, 1)};

// Uses the default reach, so the command is a link inside a directory only the owner can enter.
class CommandLineTest : public CommandTest {};

TEST_F(CommandLineTest, VersionAloneDrawsTheFullBarAndMakesNoFile) {
    // With -v alone the run exits 0, prints the ruler, the full bar and the version, writes
    // nothing to standard error and leaves no file, not even a lock.
    kvtest::RunResult result = run({"-v"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, console({kRuler, kFullBar, "kvlnscan: kvlnscan Ver 1.0 S"}));
    EXPECT_TRUE(result.err.empty());
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(CommandLineTest, VersionAnswersWhileAnotherRunHoldsTheLock) {
    // An empty lock file stands for a run in progress; -v still succeeds and leaves that lock as
    // it found it.
    kvtest::writeFile(path("kvlnscan.lock"), "");
    EXPECT_EQ(run({"-v"}).status, 0);
    EXPECT_EQ(leftovers(), Lines{"kvlnscan.lock"});
}

TEST_F(CommandLineTest, RejectedCommandLinesPrintUsageAndMakeNoFile) {
    // The cases are: no arguments, the output given before the options, -o with no value, a host
    // name starting with '-', -d together with -v, an output path whose directory does not exist
    // here, the lock file named as output, and -i naming a file that does not exist.
    const std::vector<Lines> rejected = {
        {},
        {"hist.txt", "-a", "192.0.2.10"},
        {"-a", "192.0.2.10", "-h", "web01", "-o"},
        {"-a", "192.0.2.10", "-h", "-web01", "-o", "hist.txt"},
        {"-d", "-v"},
        {"-a", "192.0.2.10", "-h", "web01", "-o", "out/hist.txt"},
        {"-a", "192.0.2.10", "-h", "web01", "-o", "kvlnscan.lock"},
        {"-a", "192.0.2.10", "-h", "web01", "-o", "hist.txt", "-i", "missing.trc"},
    };
    // leftovers() is checked after every case, so a file left by one rejected line would also fail
    // the cases after it.
    for (const Lines& arguments : rejected) {
        kvtest::RunResult result = run(arguments);
        EXPECT_EQ(result.status, 1);
        // The bar has started, but rejection comes before any progress, so it stays at 0% and the
        // usage line follows the message.
        EXPECT_EQ(result.out, console({kRuler, "kvlnscan: progress  0%", "kvlnscan: invalid argument.", kUsage}));
        EXPECT_TRUE(leftovers().empty());
    }
}

// The output file is truncated at the start of a run, so naming the input
// again as the output would destroy it.
TEST_F(CommandLineTest, OutputNamingTheInputFileIsRejected) {
    const std::string trace = traceBytes(kOneEvent);
    kvtest::writeFile(path("input.trc"), trace);
    // The output is read back to check that the input kept every byte, so the check must come
    // before anything opens the output for writing.
    kvtest::RunResult result = run({"-a", "192.0.2.10", "-h", "web01", "-o", "input.trc", "-i", "input.trc"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(kvtest::lines(result.out).at(2), "kvlnscan: invalid argument.");
    EXPECT_EQ(kvtest::readFile(path("input.trc")), trace);

    // A hard link gives the trace a second name for the same file, so a check that compares names
    // alone would let this run truncate the input; here the input comes through -t with an
    // absolute path.
    ASSERT_EQ(link(path("input.trc").c_str(), path("alias.csv").c_str()), 0);
    result = run({"-a", "192.0.2.10", "-h", "web01", "-o", "alias.csv", "-t", path("input.trc")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(kvtest::readFile(path("input.trc")), trace);
}

TEST_F(CommandLineTest, ExistingLockRefusesTheRunAndIsLeftAlone) {
    writeTrace(1, kOneEvent);
    // The lock holds text so the test can see that the refused run neither rewrote nor removed a
    // lock it did not take.
    kvtest::writeFile(path("kvlnscan.lock"), "held by someone");
    kvtest::RunResult result = run(kTypical);
    EXPECT_EQ(result.status, 1);
    // A refused lock prints no usage line; the run stops right after the message.
    EXPECT_EQ(kvtest::lines(result.out), (Lines{kRuler, "kvlnscan: progress  0%", "kvlnscan: already executed."}));
    EXPECT_EQ(kvtest::readFile(path("kvlnscan.lock")), "held by someone");
    EXPECT_EQ(leftovers(), Lines{"kvlnscan.lock"});
}

TEST_F(CommandLineTest, ExistingLockWithDetailShowsTheWholeError) {
    kvtest::writeFile(path("kvlnscan.lock"), "");
    kvtest::RunResult result = run(with(kTypical, {"-d"}));
    EXPECT_EQ(result.status, 1);
    Lines out = kvtest::lines(result.out);
    ASSERT_EQ(out.size(), 3u);
    // console(out) adds a line feed after every line, so equality with the raw output proves the
    // error line ends in one too.
    EXPECT_EQ(result.out, console(out));  // the last line too ends in a line feed
    // With -d the error line shows the source file and a line number, errno, the error type, an
    // empty detail and the message, instead of the short message alone.
    EXPECT_TRUE(std::regex_match(out[2], std::regex(R"(kvlnscan: error=\[kvlnscan\.cpp\(\d+\) : errno=0 : )"
                                                    R"(type=PROC_EXCLUSIVE : detail= : message=already executed\.\])")))
        << out[2];
}

TEST_F(CommandLineTest, EveryRunThatTookTheLockReleasesIt) {
    writeTrace(2, kOneEvent);
    // Both a successful run and one that fails because no record matches must remove the lock they
    // created.
    EXPECT_EQ(run(kTypical).status, 0);
    EXPECT_FALSE(kvtest::exists(path("kvlnscan.lock")));
    EXPECT_EQ(run({"-a", "192.0.2.99", "-h", "nohost", "-o", "none.txt"}).status, 1);
    EXPECT_FALSE(kvtest::exists(path("kvlnscan.lock")));
}

TEST_F(CommandLineTest, FilesTheRunCreatesHaveNoGroupOrOtherRights) {
    writeTrace(1, kOneEvent);
    writeTrace(2, kOneEvent);
    // With -d the work files stay, so every file the run creates can be checked for its mode bits.
    ASSERT_EQ(run(with(kTypical, {"-d"})).status, 0);
    Lines files = leftovers();
    ASSERT_EQ(files.size(), 4u);  // output, two trace copies, work CSV
    for (const std::string& name : files) {
        struct stat status;
        ASSERT_EQ(stat(path(name).c_str(), &status), 0);
        // A mask of 077 keeps only the owner's bits; any group or other read, write or execute bit
        // fails the check.
        EXPECT_EQ(status.st_mode & 077, 0u) << name;
    }
}

// Without a "/" in argv[0] the command's directory is the working directory.
TEST_F(CommandLineTest, CommandWithoutDirectoryWorksInTheCurrentDirectory) {
    writeTrace(2, kOneEvent);
    // The command is named without a directory, and the run starts in the scratch directory, so
    // relative names such as hist.txt and the trc directory resolve there.
    kvtest::RunResult result = kvtest::run(with({"kvlnscan"}, kTypical), dir_.path());
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(leftovers(), Lines{"hist.txt"});
}

}  // namespace
}  // namespace e2e
