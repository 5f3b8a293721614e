#include "kvlnrptfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kvreport {

namespace {

[[noreturn]] void fail(const std::string& path, int error) {
    throw OutputError(path + ": cannot write: " + std::strerror(error));
}

mode_t creationMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// 0, or the errno of the call that failed.
int writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return count < 0 ? errno : EIO;
        }
        done += static_cast<std::size_t>(count);
    }
    return 0;
}

// 0, or the errno of the first write that failed; what is made after a
// failure is dropped.
int writeFile(int fd, const OutputFile& file) {
    if (!file.produce) {
        return writeAll(fd, file.bytes);
    }
    int error = 0;
    file.produce([fd, &error](const std::string& piece) {
        if (error == 0) {
            error = writeAll(fd, piece);
        }
    });
    return error;
}

// A producer may run out of memory: the file is closed all the same.
int fillAndClose(int fd, const OutputFile& file) {
    int error;
    try {
        error = writeFile(fd, file);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (error == 0 && (::fchmod(fd, creationMode()) != 0 || ::fsync(fd) != 0)) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    return error;
}

// The file's bytes under a temporary name beside it; returns that name.
std::string writeTemporary(const OutputFile& file) {
    std::vector<char> temporary(file.path.begin(), file.path.end());
    const char suffix[] = ".kvlnreport-XXXXXX";
    temporary.insert(temporary.end(), suffix, suffix + sizeof(suffix));
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        fail(file.path, errno);
    }
    int error;
    try {
        error = fillAndClose(fd, file);
    } catch (...) {
        std::remove(temporary.data());
        throw;
    }
    if (error != 0) {
        std::remove(temporary.data());
        fail(file.path, error);
    }
    return temporary.data();
}

// Holds back the signals that stop a run for as long as it lives; they are
// delivered when it ends.
class StopSignalsHeld {
public:
    StopSignalsHeld() {
        sigset_t stops;
        sigemptyset(&stops);
        for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
            sigaddset(&stops, number);
        }
        sigprocmask(SIG_BLOCK, &stops, &previous_);
    }
    ~StopSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

private:
    sigset_t previous_;
};

}  // namespace

void replaceFiles(const std::vector<OutputFile>& files) {
    const StopSignalsHeld held;
    std::vector<std::string> temporaries;
    try {
        for (const OutputFile& file : files) {
            temporaries.push_back(writeTemporary(file));
        }
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (std::rename(temporaries[i].c_str(), files[i].path.c_str()) != 0) {
                fail(files[i].path, errno);
            }
            temporaries[i].clear();
        }
    } catch (...) {
        for (const std::string& temporary : temporaries) {
            if (!temporary.empty()) {
                std::remove(temporary.c_str());
            }
        }
        throw;
    }
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat first, second;
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

}  // namespace kvreport
