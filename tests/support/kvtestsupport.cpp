#include "kvtestsupport.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace kvtest {

namespace {

// Reads both pipes until both are closed, so that neither can fill up and
// block the child while the other is being read.
void drainBoth(int outFd, int errFd, std::string* out, std::string* err) {
    struct pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {out, err};
    int open = 2;
    char buffer[4096];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            ssize_t n = ::read(fds[i].fd, buffer, sizeof(buffer));
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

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
    const struct group* nogroup = getgrnam("nogroup");
    *account = {nobody->pw_uid, nogroup != nullptr ? nogroup->gr_gid : nobody->pw_gid};
    return true;
}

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
    if (setgroups(0, nullptr) != 0 || setgid(account.gid) != 0 || setuid(account.uid) != 0) {
        std::perror("cannot become the user nobody");
        _exit(2);
    }
    const int before = failedParts();
    try {
        check();
    } catch (...) {
        ADD_FAILURE() << "the check raised an exception";
    }
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(failedParts() > before ? 1 : 0);
}

}  // namespace

void runUnprivileged(const TempDir& dir, const std::function<void()>& check) {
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
    ASSERT_EQ(chown(dir.path().c_str(), nobody.uid, nobody.gid), 0) << dir.path();
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t child = fork();
    ASSERT_GE(child, 0) << "fork failed";
    if (child == 0) {
        checkInChild(nobody, check);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the check run as the user nobody failed (its failures are shown above); wait status " << status;
}

// Tests start runs from several threads at once, so everything the child
// needs is prepared before the fork: between fork and exec the child may only
// make async-signal-safe calls, since another thread may have held the
// allocator's lock at the moment of the fork. The pipes are close-on-exec so
// that a run started by another thread does not keep this run's pipes open.
RunResult run(const std::vector<std::string>& argv, const std::string& cwd) {
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    int out[2];
    int err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        if (chdir(cwd.c_str()) != 0) {
            _exit(126);
        }
        execv(args[0], args.data());
        _exit(127);
    }
    if (child < 0) {
        for (int fd : {out[0], out[1], err[0], err[1]}) {
            ::close(fd);
        }
        throw std::runtime_error("fork failed");
    }
    ::close(out[1]);
    ::close(err[1]);
    RunResult result{};
    drainBoth(out[0], err[0], &result.out, &result.err);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + result.signal;
    return result;
}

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
