// The file system in the way: an output that lands on a full device, a trace
// directory that is not there, files the caller may not read or write, and
// directories where the command wants to create its own files.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <ostream>
#include <string>

#include "fault_support.h"

namespace fault {
namespace {

class FileSystemTest : public FaultTest {};

// The output is written through a buffer of 128 KiB, so a small output only
// reaches the full device when the file is closed, and a failed close is what
// shows; a bigger one fails in a write already.
TEST_F(FileSystemTest, OutputOnAFullDeviceIsAWriteOrCloseError) {
    if (!kvtest::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    const struct {
        int records;
        const char* error;
    } cases[] = {{2000, "write error."}, {2, "close error."}};
    for (const auto& c : cases) {
        writeTypicalHistory(c.records);
        ASSERT_EQ(symlink("/dev/full", path("hist.txt").c_str()), 0);
        kvtest::RunResult result = run(kTypical);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(kvtest::lines(result.out),
                  (Lines{e2e::kRuler, e2e::barLine(80),
                         "kvlnscan: " + std::string(c.error) + " [" + path("hist.txt") + "]"}));
        // The failed run removes its output, which is the link, not the device.
        EXPECT_TRUE(leftovers().empty()) << leftovers().size();
    }
}

TEST_F(FileSystemTest, MissingTraceDirectoryIsNoSuchData) {
    kvtest::removeTree(path("trc"));
    kvtest::RunResult result = run(kTypical);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(kvtest::lines(result.out), (Lines{e2e::kRuler, e2e::barLine(65), "kvlnscan: no such data."}));
    EXPECT_TRUE(leftovers().empty());
}

std::string stampIn(std::time_t time) {
    char stamp[16];
    std::strftime(stamp, sizeof(stamp), "%Y%m%d%H%M%S", std::localtime(&time));
    return stamp;
}

// Directories at the names the next work files would take are stepped over,
// and left as they were.
TEST_F(FileSystemTest, DirectoriesAtTheTemporaryNamesAreSteppedOver) {
    writeTypicalHistory();
    const std::string output = cleanOutput(kTypical);
    Lines directories;
    const std::time_t now = std::time(nullptr);
    for (int second = 0; second < 5; ++second) {
        for (const char* suffix : {"1.trc", "2.trc", ".csv", "_1.trc", "_2.trc", "_.csv"}) {
            directories.push_back("kvlnscan" + stampIn(now + second) + suffix);
            kvtest::makeDir(path(directories.back()));
        }
    }
    kvtest::RunResult result = run(kTypical);
    ASSERT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(messagesOf(result.out), Lines{"success."});
    EXPECT_EQ(kvtest::readFile(path("hist.txt")), output);
    Lines expected = directories;
    expected.push_back("hist.txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(leftovers(), expected);
}

TEST_F(FileSystemTest, DirectoryAtTheLockPathIsAnExclusiveError) {
    writeTypicalHistory();
    kvtest::makeDir(path("kvlnscan.lock"));
    kvtest::RunResult result = run(kTypical);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(kvtest::lines(result.out), (Lines{e2e::kRuler, e2e::barLine(0), "kvlnscan: exclusive error."}));
    EXPECT_EQ(leftovers(), Lines{"kvlnscan.lock"});
}

TEST_F(FileSystemTest, DirectoryAtATraceNameCountsAsNoTrace) {
    writeTypicalHistory();
    kvtest::removeTree(path("trc/KvPinger#1.trc"));
    const std::string onlySecond = cleanOutput(kTypical);
    kvtest::makeDir(path("trc/KvPinger#1.trc"));
    kvtest::RunResult result = run(kTypical);
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(kvtest::readFile(path("hist.txt")), onlySecond);
    EXPECT_EQ(leftovers(), Lines{"hist.txt"});
}

// The caller's rights decide: runs as the unprivileged user "nobody" in a
// directory it owns, against files that only root may read or write.
struct ForeignCase {
    const char* name;
    std::function<void(const std::string& dir)> prepare;  // dir ends in "/"
    Lines arguments;
    int status;
    Lines messages;
    Lines leftovers;  // besides the inputs
};

void ownedByRoot(const std::string& file, const std::string& bytes, mode_t mode) {
    kvtest::writeFile(file, bytes);
    chmod(file.c_str(), mode);
}

void PrintTo(const ForeignCase& c, std::ostream* out) { *out << c.name; }

class ForeignFileTest : public FaultTest, public ::testing::WithParamInterface<ForeignCase> {
protected:
    ForeignFileTest() : FaultTest(kvtest::Reach::Everyone) {}

    void SetUp() override {
        const struct passwd* nobody = getpwnam("nobody");
        const struct group* nogroup = getgrnam("nogroup");
        if (geteuid() != 0 || nobody == nullptr || nogroup == nullptr || findProgram("setpriv").empty()) {
            GTEST_SKIP() << "needs root, the user nobody, the group nogroup and setpriv";
        }
        if (!dir_.everyoneCanEnterItsParents()) {
            GTEST_SKIP() << "the user nobody cannot enter " << dir_.path()
                         << ": TMPDIR and /tmp lie in private folders";
        }
        writeTypicalHistory(6);
        ASSERT_EQ(chown(dir_.path().c_str(), nobody->pw_uid, nogroup->gr_gid), 0);
        chmod(dir_.path().c_str(), 0755);
        chmod(path("trc").c_str(), 0755);
        chmod(path("trc/KvPinger#1.trc").c_str(), 0644);
        chmod(path("trc/KvPinger#2.trc").c_str(), 0644);
    }

    kvtest::RunResult runAsNobody(const Lines& arguments) {
        return runWith({}, arguments, {findProgram("setpriv"), "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
    }
};

TEST_P(ForeignFileTest, EndsWithItsMessageAndLeavesTheFilesAlone) {
    const ForeignCase& c = GetParam();
    c.prepare(path(""));
    const auto before = inputs();
    kvtest::RunResult result = runAsNobody(c.arguments);
    EXPECT_EQ(result.status, c.status) << result.out;
    EXPECT_EQ(messagesOf(result.out), c.messages);
    auto after = inputs();
    Lines left;
    for (const std::string& name : leftovers()) {
        if (before.count(name) == 0) {
            left.push_back(name);
            after.erase(name);
        }
    }
    EXPECT_EQ(left, c.leftovers);
    EXPECT_EQ(changes(before, after), "");
}

INSTANTIATE_TEST_SUITE_P(
    AsNobody, ForeignFileTest,
    ::testing::Values(
        // A trace this user cannot read counts as absent, as a missing one does.
        ForeignCase{"OneUnreadableTrace",
                    [](const std::string& dir) { chmod((dir + "trc/KvPinger#1.trc").c_str(), 0600); },
                    kTypical,
                    0,
                    {"success."},
                    {"hist.txt"}},
        ForeignCase{"BothTracesUnreadable",
                    [](const std::string& dir) {
                        chmod((dir + "trc/KvPinger#1.trc").c_str(), 0600);
                        chmod((dir + "trc/KvPinger#2.trc").c_str(), 0600);
                    },
                    kTypical,
                    1,
                    {"no such data."},
                    {}},
        ForeignCase{"UnreadableTraceDirectory",
                    [](const std::string& dir) { chmod((dir + "trc").c_str(), 0700); },
                    kTypical,
                    1,
                    {"no such data."},
                    {}},
        ForeignCase{"UnreadableInputFile",
                    [](const std::string& dir) { ownedByRoot(dir + "input.trc", "TR", 0600); },
                    e2e::with(kTypical, {"-i", "input.trc"}),
                    1,
                    {"invalid argument.", "usage: kvlnscan -a IPAddress -h HostName -o OutputFile"},
                    {}},
        // Another user's lock cannot be read, so it does not count as held;
        // taking it fails, and it stays.
        ForeignCase{"AnotherUsersLock",
                    [](const std::string& dir) { ownedByRoot(dir + "kvlnscan.lock", "", 0600); },
                    kTypical,
                    1,
                    {"exclusive error."},
                    {"kvlnscan.lock"}},
        ForeignCase{"OutputOfAnotherUser",
                    [](const std::string& dir) { ownedByRoot(dir + "hist.txt", "root's history\n", 0644); },
                    kTypical,
                    1,
                    {"open error. [hist.txt]"},
                    {}},
        ForeignCase{"ReadOnlyCommandDirectory",
                    [](const std::string& dir) { ASSERT_EQ(chown(dir.c_str(), 0, 0), 0); },
                    kTypical,
                    1,
                    {"exclusive error."},
                    {}}),
    [](const ::testing::TestParamInfo<ForeignCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fault
