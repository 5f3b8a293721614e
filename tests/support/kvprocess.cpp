#include "kvprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>

extern char** environ;

namespace kvtest {

Process::Process(const std::vector<std::string>& argv, const std::string& cwd,
                 const std::vector<std::string>& environment, Output output)
    : _pid(-1), _out(-1), _err(-1), _ended(false), _status(0), _result{0, "", "", 0} {
    // Tests start runs from several threads at once, so everything the child
    // needs is prepared before the fork: between fork and exec the child may
    // only make async-signal-safe calls, since another thread may have held
    // the allocator's lock at the moment of the fork. The pipes are
    // close-on-exec so that a run started by another thread does not keep
    // this run's pipes open.
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e) {
        env.push_back(*e);
    }
    for (const std::string& e : environment) {
        env.push_back(const_cast<char*>(e.c_str()));
    }
    env.push_back(nullptr);
    int out[2];
    int err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    if (output == Output::ReaderGone) {
        ::close(out[0]);
        out[0] = -1;
    }
    const struct rlimit noCore = {0, 0};
    _pid = fork();
    if (_pid == 0) {
        int null = ::open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        setrlimit(RLIMIT_CORE, &noCore);
        if (chdir(cwd.c_str()) != 0) {
            _exit(126);
        }
        execve(args[0], args.data(), env.data());
        _exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    if (_pid < 0) {
        for (int fd : {out[0], err[0]}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
        throw std::runtime_error("fork failed");
    }
    _out = out[0];
    _err = err[0];
}

Process::~Process() {
    if (!_ended) {
        ::kill(_pid, SIGKILL);
        finish();
    }
    for (int fd : {_out, _err}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

bool Process::waitStopped() {
    int status = 0;
    while (waitpid(_pid, &status, WUNTRACED) < 0) {
        if (errno != EINTR) {
            throw std::runtime_error("waitpid failed");
        }
    }
    if (WIFSTOPPED(status)) {
        return true;
    }
    _ended = true;
    _status = status;
    return false;
}

void Process::signal(int number) { ::kill(_pid, number); }

const std::string& Process::outputSoFar() {
    _drain(false);
    return _result.out;
}

void Process::closeOutput() {
    _drain(false);
    if (_out >= 0) {
        ::close(_out);
    }
    _out = -1;
}

RunResult Process::finish() {
    _drain(true);
    while (!_ended) {
        int status = 0;
        if (waitpid(_pid, &status, 0) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        _ended = true;
        _status = status;
    }
    if (WIFSIGNALED(_status)) {
        _result.signal = WTERMSIG(_status);
        _result.status = 128 + _result.signal;
    } else {
        _result.status = WEXITSTATUS(_status);
    }
    return _result;
}

// Reads what the pipes hold; with wait, until both are closed.
void Process::_drain(bool wait) {
    struct pollfd fds[2] = {{_out, POLLIN, 0}, {_err, POLLIN, 0}};
    std::string* sinks[2] = {&_result.out, &_result.err};
    char buffer[4096];
    for (;;) {
        int ready = poll(fds, 2, wait ? -1 : 0);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            ssize_t n = ::read(fds[i].fd, buffer, sizeof(buffer));
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else {
                fds[i].fd = -1;  // closed by the process; poll skips it
            }
        }
        if (fds[0].fd < 0 && fds[1].fd < 0) {
            return;
        }
    }
}

}  // namespace kvtest
