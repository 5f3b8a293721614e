#include "kvlnrptfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kvlnrptpath.h"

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

// The owner and group of a replaced file stay where the user may give them
// (root may); anyone else's new file is their own, as any file they write.
void keepOwner(int fd, const struct stat& replaced) {
    if ((replaced.st_uid != ::geteuid() || replaced.st_gid != ::getegid()) &&
        ::fchown(fd, replaced.st_uid, replaced.st_gid) != 0) {
        errno = 0;
    }
}

// A report that replaces another is read by the same people: it keeps the
// replaced file's permission bits, as a file written over in place would.
int setMode(int fd, const std::string& path) {
    struct stat replaced;
    if (::lstat(path.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode)) {
        keepOwner(fd, replaced);
        return ::fchmod(fd, replaced.st_mode & 0777);
    }
    return ::fchmod(fd, creationMode());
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
    if (error == 0 && (setMode(fd, file.path) != 0 || ::fsync(fd) != 0)) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    return error;
}

// mkstemp's template beside the final name: as much of the final name as
// leaves room for the suffix within the directory's limit on a name, so that
// every name the system takes as an output can have its temporary file.
std::string temporaryTemplate(const std::string& path) {
    static const char kSuffix[] = ".kvlnreport-XXXXXX";
    long limit = ::pathconf(directoryOf(path).c_str(), _PC_NAME_MAX);
    if (limit <= 0) {
        limit = NAME_MAX;
    }
    const std::string name = lastNameOf(path);
    const std::size_t room = static_cast<std::size_t>(limit) - (sizeof(kSuffix) - 1);
    return path.substr(0, path.size() - name.size()) + name.substr(0, room) + kSuffix;
}

// The file's bytes under a temporary name beside it; returns that name.
std::string writeTemporary(const OutputFile& file) {
    std::string temporary = temporaryTemplate(file.path);
    const int fd = ::mkstemp(&temporary[0]);
    if (fd < 0) {
        fail(file.path, errno);
    }
    int error;
    try {
        error = fillAndClose(fd, file);
    } catch (...) {
        std::remove(temporary.c_str());
        throw;
    }
    if (error != 0) {
        std::remove(temporary.c_str());
        fail(file.path, error);
    }
    return temporary;
}

// Every final name must be able to take its file before the first is
// replaced: a rename that failed half-way would leave a run's outputs
// partly new and partly old.
void checkFinalNames(const std::vector<OutputFile>& files) {
    for (const OutputFile& file : files) {
        if (const int problem = finalNameProblem(file.path)) {
            fail(file.path, problem);
        }
    }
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
    checkFinalNames(files);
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

}  // namespace kvreport
