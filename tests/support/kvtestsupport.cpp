/*
 * Runs a check as the user nobody in a forked child when the tests run as root, and as the test's
 * own user otherwise; it also runs a command through Process and splits text into lines. As root,
 * runUnprivileged looks nobody up before the fork, hands the scratch directory to nobody with
 * chown, flushes stdio and forks. The child drops its groups, group and user, counts failed test
 * parts before and after the check, and reports through its exit status. The parent waits for that
 * status and turns it into one expectation.
 */
#include "kvtestsupport.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include "kvprocess.h"

namespace kvtest {

namespace {

// The IDs the child switches to; gid is nogroup's where that group exists.
struct Account {
    uid_t uid;
    gid_t gid;
};

// The user nobody with the group nogroup, or with its own group where there
// is no nogroup. Looked up before any fork: the lookup may load libraries.
bool findNobody(Account* account) {
    const struct passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) {
        return false;
    }
    // Without a group nogroup, the account falls back to nobody's own primary group.
    const struct group* nogroup = getgrnam("nogroup");
    *account = {nobody->pw_uid, nogroup != nullptr ? nogroup->gr_gid : nobody->pw_gid};
    return true;
}

// Counts the failed parts of the current test so far. The child inherits the parent's result at
// the fork, so only a rise over the count taken before the check tells of a failure in the check
// itself.
int failedParts() {
    const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    int failed = 0;
    for (int i = 0; i < result->total_part_count(); ++i) {
        failed += result->GetTestPartResult(i).failed() ? 1 : 0;
    }
    return failed;
}

// In the child: drops every privilege for good, runs the check and ends
// with 1 when the check failed, so that the parent can tell.
[[noreturn]] void checkInChild(const Account& account, const std::function<void()>& check) {
    // setgroups and setgid must come before setuid, because once the user is nobody the process
    // may no longer change its groups. Exit code 2 marks a failed switch, and 1 a failed check;
    // the parent fails the test on either.
    if (setgroups(0, nullptr) != 0 || setgid(account.gid) != 0 || setuid(account.uid) != 0) {
        std::perror("cannot become the user nobody");
        _exit(2);
    }
    const int before = failedParts();
    try {
        // An escaping exception is turned into a failure, so the child always reaches its own
        // _exit and never goes on through the code the parent runs after the fork.
        check();
    } catch (...) {
        ADD_FAILURE() << "the check raised an exception";
    }
    // _exit does not flush stdio, so without these calls the failures the child printed could be
    // lost.
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(failedParts() > before ? 1 : 0);
}

}  // namespace

void runUnprivileged(const TempDir& dir, const std::function<void()>& check) {
    // Without root the file rights already hold for the test's own user, so the check runs in this
    // process.
    if (geteuid() != 0) {
        check();
        return;
    }
    Account nobody{};
    if (!findNobody(&nobody)) {
        GTEST_SKIP() << "root reads every file, and there is no user nobody to run this check as";
    }
    if (!dir.everyoneCanEnterItsParents()) {
        GTEST_SKIP() << "root reads every file, and the user nobody cannot enter " << dir.path()
                     << " to run this check (TMPDIR and /tmp lie in private folders)";
    }
    // After the chown, nobody may also create files in dir. An ASSERT failure returns from this
    // function before any fork.
    ASSERT_EQ(chown(dir.path().c_str(), nobody.uid, nobody.gid), 0) << dir.path();
    // Output still buffered at the fork would be copied into the child and printed twice.
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t child = fork();
    ASSERT_GE(child, 0) << "fork failed";
    if (child == 0) {
        checkInChild(nobody, check);
    }
    int status = 0;
    // waitpid is retried when a signal interrupts it. A child ended by a signal fails WIFEXITED
    // and so fails the test.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the check run as the user nobody failed (its failures are shown above); wait status " << status;
}

RunResult run(const std::vector<std::string>& argv, const std::string& cwd) {
    Process process(argv, cwd);
    return process.finish();
}

// Example: "a\n\nb\n" gives {"a", "", "b"}; "" gives no lines at all; "x" without a line feed
// gives {"x"}.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::string::size_type start = 0;
    while (start < text.size()) {
        std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos) {
            result.push_back(text.substr(start));
            break;
        }
        result.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

}  // namespace kvtest
