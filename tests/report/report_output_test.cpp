// kvlnreport's output files and console as a user meets them: which names
// are one file, what a failure leaves behind, the modes of new and replaced
// files, names at the system's limit, and a console that goes away.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "kvprocess.h"
#include "report_fixture.h"

namespace {

using Names = std::vector<std::string>;

std::string history(const std::string& piece = "web01(192.0.2.10)") {
    return reportHeader("2026/12/01 08:00:00:000", "2026/12/01 08:01:00:000") +
           "2026/12/01 08:00:02:000,UP            [" + piece + "],\n" + "2026/12/01 08:00:10:000,DOWN          [" +
           piece + "],\n" + "2026/12/01 08:00:20:000,UP            [" + piece + "],\n";
}

mode_t modeOf(const std::string& path) {
    struct stat status {};
    stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

const char kRun[] = "\"$0\" \"$@\"";

// A shell script that runs kvlnreport as kRun with these arguments, for what
// only a shell sets up: a umask, a limit, a redirection, a pipe.
kvtest::RunResult reportThrough(const kvtest::TempDir& dir, const std::string& script,
                                const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{"/bin/sh", "-c", script, KVLNREPORT_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return kvtest::run(argv, dir.path());
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Two names of one file, however written, are refused before anything is
// read or written: two outputs as a usage error, an output that is an input
// as a failure. Every file stays as it was.
TEST_F(ReportCommandTest, OneFileByTwoNamesIsRefused) {
    put("web01.txt", history());
    put("r.out", "the old report");
    kvtest::makeDir(dir().file("sub"));
    ASSERT_EQ(link(dir().file("web01.txt").c_str(), dir().file("hard.txt").c_str()), 0);
    ASSERT_EQ(link(dir().file("r.out").c_str(), dir().file("r-hard.out").c_str()), 0);
    ASSERT_EQ(symlink("r.out", dir().file("r-sym.out").c_str()), 0);
    const Names before = names();
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string message;
    } cases[] = {
        {{"--html", "r.out", "--json", "./r.out", "web01.txt"}, 2, "--html and --json name the same file"},
        {{"--html", "new.out", "--json", "sub/../new.out", "web01.txt"}, 2, "--html and --json name the same file"},
        {{"--html", "r.out", "--json", "r-hard.out", "web01.txt"}, 2, "--html and --json name the same file"},
        {{"--html", "r-sym.out", "--json", "r.out", "web01.txt"}, 2, "--html and --json name the same file"},
        {{"--json", "r.out", "--csv", "./r.out", "web01.txt"}, 2, "--json and --csv name the same file"},
        {{"--json", "./web01.txt", "web01.txt"}, 1, "./web01.txt: is an input file; give the report another name"},
        {{"--csv", "hard.txt", "web01.txt"}, 1, "hard.txt: is an input file; give the report another name"},
        {{"--json", "hard.txt", "web01.txt"}, 1, "hard.txt: is an input file; give the report another name"},
        {{"--html", "sub/../web01.txt", "web01.txt"},
         1,
         "sub/../web01.txt: is an input file; give the report another name"},
    };
    for (const auto& c : cases) {
        const kvtest::RunResult result = report(c.arguments);
        EXPECT_EQ(result.status, c.status) << ::testing::PrintToString(c.arguments);
        EXPECT_EQ(firstLine(result.err), "kvlnreport: " + c.message);
        EXPECT_EQ(names(), before) << c.message;
        EXPECT_EQ(read("web01.txt"), history());
        EXPECT_EQ(read("r.out"), "the old report");
    }
    EXPECT_EQ(report({"--html", "r.out", "--json", "r.json", "web01.txt"}).status, 0);
}

// Every final name is checked before the first file is replaced: a rename
// that failed half-way would leave a page that does not match its JSON.
TEST_F(ReportCommandTest, AnOutputThatCannotBePutInPlaceLeavesEveryOutputAsItWas) {
    put("web01.txt", history());
    put("page.html", "the old page");
    ASSERT_EQ(chmod(dir().file("page.html").c_str(), 0640), 0);
    kvtest::makeDir(dir().file("report.json"));
    const kvtest::RunResult result = report({"--html", "page.html", "--json", "report.json", "web01.txt"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "kvlnreport: report.json: cannot write: Is a directory\n");
    EXPECT_EQ(read("page.html"), "the old page");
    EXPECT_EQ(modeOf(dir().file("page.html")), 0640u);
    EXPECT_EQ(names(), (Names{"page.html", "report.json", "web01.txt"}));
}

// In a directory with the sticky bit (as /tmp) only a file's owner may
// replace it: the other outputs must not be replaced either.
TEST(ReportStickyDirectoryTest, AnotherUsersFileStopsTheRunBeforeAnyRename) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root, to have a file of another user than the one who runs the report";
    }
    const kvtest::TempDir dir(kvtest::Reach::Everyone);
    const std::string command = dir.putFile("kvlnreport", kvtest::readFile(KVLNREPORT_BINARY));
    ASSERT_EQ(chmod(command.c_str(), 0755), 0);
    dir.putFile("web01.txt", history());
    kvtest::makeDir(dir.file("shared"));
    ASSERT_EQ(chmod(dir.file("shared").c_str(), 01777), 0);
    dir.putFile("shared/theirs.json", "root's report");
    kvtest::runUnprivileged(dir, [&] {
        const kvtest::RunResult result = kvtest::run(
            {command, "--html", "shared/mine.html", "--json", "shared/theirs.json", "web01.txt"}, dir.path());
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "kvlnreport: shared/theirs.json: cannot write: Operation not permitted\n");
        EXPECT_EQ(kvtest::listDir(dir.file("shared")), Names{"theirs.json"});
    });
    EXPECT_EQ(kvtest::readFile(dir.file("shared/theirs.json")), "root's report");
}

// A new report gets 0666 less the umask; one that replaces another keeps the
// replaced file's permission bits, whatever the umask.
TEST_F(ReportCommandTest, ReplacedReportsKeepTheirModeAndNewOnesFollowTheUmask) {
    put("web01.txt", history());
    const struct {
        const char* umask;
        mode_t existing;  // 0: no file there before
        mode_t expected;
    } cases[] = {
        {"022", 0, 0644},    {"077", 0, 0600},    {"002", 0, 0664},
        {"022", 0600, 0600}, {"022", 0640, 0640}, {"077", 0664, 0664},
    };
    for (const auto& c : cases) {
        if (c.existing != 0) {
            put("out.html", "the old page");
            ASSERT_EQ(chmod(dir().file("out.html").c_str(), c.existing), 0);
        }
        const kvtest::RunResult result = reportThrough(dir(), std::string("umask ") + c.umask + "; exec " + kRun,
                                                       {"--html", "out.html", "web01.txt"});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(read("out.html").rfind("<!DOCTYPE html>", 0), 0u);
        EXPECT_EQ(modeOf(dir().file("out.html")), c.expected) << "umask " << c.umask << ", before " << c.existing;
        std::remove(dir().file("out.html").c_str());
    }
}

// Root replacing a user's report leaves it the user's, as writing over it in
// place would.
TEST_F(ReportCommandTest, ReplacedReportsKeepTheirOwnerWhenRootReplacesThem) {
    const struct passwd* nobody = getpwnam("nobody");
    if (geteuid() != 0 || nobody == nullptr) {
        GTEST_SKIP() << "needs root and the user nobody";
    }
    put("web01.txt", history());
    put("out.json", "nobody's report");
    ASSERT_EQ(chown(dir().file("out.json").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(report({"--json", "out.json", "web01.txt"}).status, 0);
    struct stat status {};
    ASSERT_EQ(stat(dir().file("out.json").c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, nobody->pw_uid);
    EXPECT_EQ(status.st_gid, nobody->pw_gid);
}

// The temporary file beside a name of the longest length the system allows
// must itself be a name it allows.
TEST_F(ReportCommandTest, NamesUpToTheSystemsLimitAreWritten) {
    put("web01.txt", history());
    const std::string longest = std::string(250, 'n') + ".html";
    const kvtest::RunResult result = report({"--html", longest, "web01.txt"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(read(longest).rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_EQ(names(), (Names{longest, "web01.txt"}));

    const std::string tooLong = "n" + longest;
    EXPECT_EQ(report({"--html", tooLong, "web01.txt"}).err,
              "kvlnreport: " + tooLong + ": cannot write: File name too long\n");
}

// A write that fails half-way (here at the file size limit) leaves the old
// file and no temporary file.
TEST_F(ReportCommandTest, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    put("web01.txt", history());
    put("r.html", "the old page");
    const kvtest::RunResult result =
        reportThrough(dir(), std::string("ulimit -f 0; trap '' XFSZ; exec ") + kRun, {"--html", "r.html", "web01.txt"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "kvlnreport: r.html: cannot write: File too large\n");
    EXPECT_EQ(read("r.html"), "the old page");
    EXPECT_EQ(names(), (Names{"r.html", "web01.txt"}));
}

// Texts that are not UTF-8 (a Latin-1 "é") reach the JSON with U+FFFD.
TEST_F(ReportCommandTest, TextThatIsNotUtf8ReachesTheJsonReplaced) {
    put("web01.txt", history("caf\xe9(192.0.2.10)"));
    const kvtest::RunResult result = report({"--json", "r.json", "web01.txt"});
    ASSERT_EQ(result.status, 0) << result.err;
    const nlohmann::json json = nlohmann::json::parse(read("r.json"));
    EXPECT_EQ(json["hosts"][0]["piece"], "caf\xEF\xBF\xBD(192.0.2.10)");
}

// The one rule of all three commands: a standard output whose reader has
// gone loses what cannot be printed and nothing else; the files are written
// and the exit status is the one the run earned.
TEST_F(ReportCommandTest, AConsoleThatIsGoneLosesOnlyWhatWasToBePrinted) {
    put("web01.txt", history());
    const struct {
        std::vector<std::string> argv;
        const char* written;  // the file the run writes, or nullptr
    } cases[] = {
        {{KVLNREPORT_BINARY, "--html", "p.html", "web01.txt"}, "p.html"},
        {{KVLNREPORT_BINARY, "--help"}, nullptr},
        {{KVTRACEGEN_BINARY, "-o", "demo.trc", "--demo"}, "demo.trc"},
        {{KVTRACEGEN_BINARY, "--version"}, nullptr},
        {{KVLNSCAN_TEST_BINARY, "-v"}, nullptr},
    };
    for (const auto& c : cases) {
        kvtest::Process process(c.argv, dir().path(), {}, kvtest::Output::ReaderGone);
        const kvtest::RunResult result = process.finish();
        EXPECT_EQ(result.status, 0) << c.argv[1];
        EXPECT_EQ(result.err, "") << c.argv[1];
        EXPECT_TRUE(c.written == nullptr || has(c.written)) << c.written;
    }
}

// "| head -1": the pipe closes after the first line, while a summary far
// longer than a pipe holds is still being written. The summary names only
// the worst hosts and incidents, so these have long names and many outages.
TEST_F(ReportCommandTest, APipeClosedAfterOneLineEndsNothingElse) {
    std::string outages = reportHeader("2026/12/01 08:00:00:000", "2026/12/01 09:00:00:000");
    for (int minute = 10; minute < 40; ++minute) {
        outages += "2026/12/01 08:" + std::to_string(minute) + ":00:000,DOWN          [web01],\n" +
                   "2026/12/01 08:" + std::to_string(minute) + ":30:000,UP            [web01],\n";
    }
    std::vector<std::string> arguments{"--html", "p.html"};
    for (int i = 0; i < 400; ++i) {
        arguments.push_back(put("host" + std::to_string(1000 + i) + std::string(200, 'x') + ".txt", outages));
    }
    ASSERT_GT(report(arguments).out.size(), 96u * 1024) << "a pipe holds 64 KiB";
    const kvtest::RunResult result =
        reportThrough(dir(), std::string("{ ") + kRun + "; echo $? >status; } | head -n 1", arguments);
    EXPECT_EQ(result.out, "hosts by down time, worst first:\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(read("status"), "0\n");
    EXPECT_TRUE(has("p.html"));
}

// Any other failure to print the summary fails the run; the files are
// written all the same.
TEST_F(ReportCommandTest, ASummaryThatCannotBeWrittenFailsTheRun) {
    put("web01.txt", history());
    const kvtest::RunResult result =
        reportThrough(dir(), std::string("exec ") + kRun + " >/dev/full", {"--html", "p.html", "web01.txt"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "kvlnreport: standard output: cannot write: No space left on device\n");
    EXPECT_TRUE(has("p.html"));
}

}  // namespace
