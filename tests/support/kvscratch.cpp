/*
 * Makes scratch directories and files for tests and removes them again. A TempDir makes a unique
 * directory under TMPDIR, or /tmp when TMPDIR is unset or empty, and removes its whole tree when
 * destroyed. Removal takes two walks: the first gives rights back, the second deletes, so a test
 * may leave unreadable entries behind.
 */
#include "kvscratch.h"

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kvtest {

namespace {

std::string systemError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// Failures are ignored and 0 is returned, so the walk goes on and removes what it can.
int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    ::remove(path);
    return 0;
}

// Tests take rights away to provoke failures; give them back before removing.
int restoreRights(const char* path, const struct stat* status, int type, struct FTW*) {
    // FTW_DNR is a directory the walk could not read; 0700 lets the removing walk open it and
    // delete its entries.
    if (type == FTW_D || type == FTW_DNR) {
        chmod(path, 0700);
    } else if (S_ISREG(status->st_mode)) {
        chmod(path, 0600);
    }
    return 0;
}

std::string makeTempDir(const std::string& parent) {
    std::string pattern = parent + "/kvtest.XXXXXX";
    // mkdtemp rewrites the six X's in place, so it needs a writable, NUL-terminated copy of the
    // pattern.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error(systemError("cannot make a directory like", pattern));
    }
    return buffer.data();
}

std::string tmpDir() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp";
}

std::string parentFor(Reach reach) {
    std::string tmp = tmpDir();
    // Falls back to /tmp only when TMPDIR is closed to others and /tmp is open to them; otherwise
    // TMPDIR is kept.
    if (reach == Reach::Everyone && !everyoneCanEnter(tmp) && everyoneCanEnter("/tmp")) {
        return "/tmp";
    }
    return tmp;
}

}  // namespace

TempDir::TempDir(Reach reach) : _path(makeTempDir(parentFor(reach))) {}

TempDir::TempDir(const std::string& parent) : _path(makeTempDir(parent)) {}

TempDir::~TempDir() { removeTree(_path); }

std::string TempDir::newFile(const std::string& bytes) const {
    std::string pattern = _path + "/input.XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkstemp makes the file with a unique name; writeFile then reopens it by that name and fills
    // it.
    int fd = mkstemp(buffer.data());
    if (fd < 0) {
        throw std::runtime_error(systemError("cannot make a file like", pattern));
    }
    ::close(fd);
    writeFile(buffer.data(), bytes);
    return buffer.data();
}

std::string TempDir::putFile(const std::string& name, const std::string& bytes) const {
    writeFile(file(name), bytes);
    return file(name);
}

bool TempDir::everyoneCanEnterItsParents() const { return everyoneCanEnter(_path.substr(0, _path.rfind('/'))); }

bool everyoneCanEnter(const std::string& path) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr) {
        return false;
    }
    std::string walked(resolved);
    for (;;) {
        struct stat status;
        // Checks the others-execute bit from the resolved path up to the root, e.g. "/a/b", then
        // "/a", then "" (stat as "/"), which returns true.
        if (stat(walked.empty() ? "/" : walked.c_str(), &status) != 0 || (status.st_mode & S_IXOTH) == 0) {
            return false;
        }
        if (walked.empty()) {
            return true;
        }
        walked.erase(walked.rfind('/'));
    }
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        throw std::runtime_error(systemError("cannot write", path));
    }
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool exists(const std::string& path) {
    struct stat status;
    // lstat does not follow a symbolic link, so a dangling link still counts as existing.
    return lstat(path.c_str(), &status) == 0;
}

std::vector<std::string> listDir(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) {
        return names;
    }
    while (const dirent* entry = readdir(d)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    closedir(d);
    // Sorted so callers can compare listings directly.
    std::sort(names.begin(), names.end());
    return names;
}

void makeDir(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0) {
        throw std::runtime_error(systemError("cannot make", path));
    }
}

void removeTree(const std::string& path) {
    // The top is opened first so both walks can enter it; FTW_DEPTH deletes each directory's
    // entries before the directory.
    chmod(path.c_str(), 0700);
    nftw(path.c_str(), restoreRights, 16, FTW_PHYS);
    nftw(path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

}  // namespace kvtest
