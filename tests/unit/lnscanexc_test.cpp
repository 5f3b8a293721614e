/*
 * Tests the lock-file exclusion between runs: lock() creates an empty file at the set path, is
 * refused while a file is there, and unlock() removes the file. Before each test the fixture binds
 * an instance to a path in a fresh temporary directory. lockInChild repeats the attempt from a
 * forked process, and the interposed fopen can plant another run's file just before the open. The
 * tests check that each failure carries its type, errno and path, and that it leaves any existing
 * file as it was.
 */
#include "lnscanexc.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "corekiterr.h"
#include "kvtestsupport.h"

namespace {

using Err = CKvToolException;
using kvtest::exists;
using kvtest::readFile;
using kvtest::writeFile;

// Nonempty content tells another run's file apart from the empty one lock() creates, so readFile
// can show it was neither truncated nor rewritten.
const char kOtherRunContent[] = "made by another run";

// When set, the next fopen of this path is preceded by another run creating
// its lock file there: the window between the lock test and the creation.
std::string racingLockPath;

void createAsAnotherRun(const std::string& path) {
    // O_EXCL fails if the file already exists, so a file already at the path is never overwritten;
    // a failed open is simply skipped.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
        // sizeof counts the terminating NUL, so subtracting one writes just the 19 visible
        // characters.
        const ssize_t size = static_cast<ssize_t>(sizeof(kOtherRunContent) - 1);
        EXPECT_EQ(::write(fd, kOtherRunContent, sizeof(kOtherRunContent) - 1), size);
        ::close(fd);
    }
}

}  // namespace

// Interposes the C library's fopen for this test program; every call passes
// through unchanged unless a test has armed racingLockPath.
extern "C" FILE* fopen(const char* path, const char* mode) {
    using Fopen = FILE* (*)(const char*, const char*);
    // RTLD_NEXT finds the next fopen in lookup order, so calls are forwarded instead of recursing
    // into this function; the static resolves it once.
    static const Fopen realFopen = reinterpret_cast<Fopen>(dlsym(RTLD_NEXT, "fopen"));
    // Clearing before the creation arms the race for a single call, so later opens of the same
    // path pass straight through.
    if (!racingLockPath.empty() && path != nullptr && racingLockPath == path) {
        racingLockPath.clear();
        createAsAnotherRun(path);
    }
    return realFopen(path, mode);
}

namespace {

class ExclusiveControlTest : public ::testing::Test {
protected:
    // No lock is taken here, so the file must not exist at the start of a test.
    void SetUp() override { excctrl_.initialize(lockPath_.c_str()); }

    // Takes the lock in a child process; the child's exit status tells how
    // it went: 0 taken, 1 refused as held by another run, 2 any other error.
    int lockInChild() const {
        // A separate process shares only the file on disk, so a refusal cannot come from state
        // held in excctrl_.
        pid_t child = fork();
        if (child == 0) {
            CKvExclusiveControl other;
            try {
                other.initialize(lockPath_.c_str());
                other.lock();
                _exit(0);
            } catch (Err& e) {
                _exit(e.getType() == Err::PROC_EXCLUSIVE ? 1 : 2);
            }
        }
        int status = 0;
        // A child ended by a signal yields -1, which matches none of the statuses 0, 1 or 2.
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    kvtest::TempDir dir_{kvtest::Reach::Everyone};
    const std::string lockPath_ = dir_.file("kvlnscan.lock");
    CKvExclusiveControl excctrl_;
};

TEST_F(ExclusiveControlTest, LockCreatesAnEmptyFileAndUnlockRemovesIt) {
    EXPECT_FALSE(excctrl_.isLocked());
    EXPECT_FALSE(excctrl_.isHeld());
    excctrl_.lock();
    EXPECT_TRUE(excctrl_.isHeld());
    struct stat status;
    ASSERT_EQ(stat(lockPath_.c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_size, 0);
    EXPECT_TRUE(excctrl_.isLocked());

    EXPECT_TRUE(excctrl_.unlock());
    EXPECT_FALSE(exists(lockPath_));
    EXPECT_FALSE(excctrl_.isHeld());
    EXPECT_FALSE(excctrl_.isLocked());
}

TEST_F(ExclusiveControlTest, ExistingLockFileRefusesAndStaysUntouched) {
    writeFile(lockPath_, kOtherRunContent);
    EXPECT_TRUE(excctrl_.isLocked());
    Err e = kvtest::raised<Err>([&] { excctrl_.lock(); });
    EXPECT_EQ(e.getType(), Err::PROC_EXCLUSIVE);
    // The refusal carries no errno, detail or message, unlike the open failures below, which name
    // the path.
    EXPECT_EQ(e.getErrno(), 0);
    EXPECT_STREQ(e.getDetail(), "");
    EXPECT_STREQ(e.getMessage(), "");
    EXPECT_FALSE(excctrl_.isHeld());
    EXPECT_EQ(readFile(lockPath_), kOtherRunContent);
}

// Another run creates its lock file after this run tested for one: the
// creation must fail rather than truncate and share the other run's lock.
TEST_F(ExclusiveControlTest, LockFileAppearingAfterTheTestIsNotTakenOver) {
    racingLockPath = lockPath_;
    Err e = kvtest::raised<Err>([&] { excctrl_.lock(); });
    // Cleared here as well, in case lock() never opened this path.
    racingLockPath.clear();
    EXPECT_EQ(e.getType(), Err::PROC_EXCLUSIVE);
    EXPECT_STREQ(e.getMessage(), "");
    EXPECT_FALSE(excctrl_.isHeld());
    EXPECT_EQ(readFile(lockPath_), kOtherRunContent);
}

// A directory is not counted as a lock, yet opening it fails with an errno and is reported as
// FILE_OPEN with the path as detail.
TEST_F(ExclusiveControlTest, DirectoryAtTheLockPathIsNoLockButCannotBeTaken) {
    kvtest::makeDir(lockPath_);
    EXPECT_FALSE(excctrl_.isLocked());
    Err e = kvtest::raised<Err>([&] { excctrl_.lock(); });
    EXPECT_EQ(e.getType(), Err::FILE_OPEN);
    EXPECT_NE(e.getErrno(), 0);
    EXPECT_EQ(e.getDetail(), lockPath_);
    EXPECT_FALSE(excctrl_.isHeld());
    struct stat status;
    ASSERT_EQ(stat(lockPath_.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
}

TEST_F(ExclusiveControlTest, UnreadableLockFileFailsAtTheOpen) {
    writeFile(lockPath_, kOtherRunContent);
    // Mode 0200 leaves only write permission, and runUnprivileged keeps a privileged process from
    // reading it anyway; isLocked counts such a file as no lock.
    ASSERT_EQ(chmod(lockPath_.c_str(), 0200), 0);
    kvtest::runUnprivileged(dir_, [&] {
        EXPECT_FALSE(excctrl_.isLocked());
        Err e = kvtest::raised<Err>([&] { excctrl_.lock(); });
        EXPECT_EQ(e.getType(), Err::FILE_OPEN);
        EXPECT_EQ(e.getDetail(), lockPath_);
        EXPECT_FALSE(excctrl_.isHeld());
    });
    // Read permission is restored so that readFile can check the content.
    ASSERT_EQ(chmod(lockPath_.c_str(), 0600), 0);
    EXPECT_EQ(readFile(lockPath_), kOtherRunContent);
}

TEST_F(ExclusiveControlTest, UnlockOfAFileRemovedByOthersReportsFalse) {
    excctrl_.lock();
    ASSERT_EQ(unlink(lockPath_.c_str()), 0);
    bool removed = true;
    // A file that is already gone makes unlock() return false instead of throwing, and the
    // instance still stops holding the lock.
    EXPECT_NO_THROW(removed = excctrl_.unlock());
    EXPECT_FALSE(removed);
    EXPECT_FALSE(excctrl_.isHeld());
}

TEST_F(ExclusiveControlTest, DestructionLeavesTheLockFile) {
    {
        // The destructor does not unlock, so the file stays and refuses later runs.
        CKvExclusiveControl held;
        held.initialize(lockPath_.c_str());
        held.lock();
    }
    EXPECT_TRUE(exists(lockPath_));
    EXPECT_TRUE(excctrl_.isLocked());
}

TEST_F(ExclusiveControlTest, SecondProcessIsRefusedUntilTheLockIsReleased) {
    excctrl_.lock();
    EXPECT_EQ(lockInChild(), 1);
    EXPECT_TRUE(excctrl_.isHeld());
    EXPECT_EQ(readFile(lockPath_), "");

    ASSERT_TRUE(excctrl_.unlock());
    // The child exits without unlocking, so its file stays and this instance is now refused.
    EXPECT_EQ(lockInChild(), 0);
    EXPECT_TRUE(excctrl_.isLocked()) << "the child's lock stays after it ends";
    EXPECT_EQ(kvtest::raised<Err>([&] { excctrl_.lock(); }).getType(), Err::PROC_EXCLUSIVE);
}

TEST(ExclusiveControlUnset, EveryCallNeedsAPath) {
    CKvExclusiveControl unset;
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"lock", [&] { unset.lock(); }},
        {"unlock", [&] { unset.unlock(); }},
        {"isLocked", [&] { unset.isLocked(); }},
    };
    for (const auto& [name, call] : calls) {
        EXPECT_EQ(kvtest::raised<Err>(call).getType(), Err::PROC_INIT) << name;
    }
    // A null or empty path is rejected as PROC_ARGUMENT and leaves the instance unset.
    for (const char* empty : {static_cast<const char*>(nullptr), ""}) {
        EXPECT_EQ(kvtest::raised<Err>([&] { unset.initialize(empty); }).getType(), Err::PROC_ARGUMENT);
        EXPECT_EQ(kvtest::raised<Err>([&] { unset.lock(); }).getType(), Err::PROC_INIT) << "still unset";
    }
}

}  // namespace
