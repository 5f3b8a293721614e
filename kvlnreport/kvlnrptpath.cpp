#include "kvlnrptpath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace kvreport {

namespace {

// An existing file has an empty name; a name still free is its directory's
// file and the name in it.
struct Identity {
    dev_t device;
    ino_t inode;
    std::string name;

    bool operator==(const Identity& other) const {
        return device == other.device && inode == other.inode && name == other.name;
    }
};

Identity identityOf(const struct stat& status, const std::string& name = std::string()) {
    return {status.st_dev, status.st_ino, name};
}

// The entry at the output's name and, for a link, the file behind it; for a
// free name, that name in its directory. A name whose directory cannot be
// looked at stands for its own spelling, so that two such names still match
// when they are written alike.
std::vector<Identity> outputIdentities(const std::string& path) {
    struct stat status;
    if (::lstat(path.c_str(), &status) == 0) {
        std::vector<Identity> identities{identityOf(status)};
        if (S_ISLNK(status.st_mode) && ::stat(path.c_str(), &status) == 0) {
            identities.push_back(identityOf(status));
        }
        return identities;
    }
    if (::stat(directoryOf(path).c_str(), &status) == 0) {
        return {identityOf(status, lastNameOf(path))};
    }
    return {{0, 0, path}};
}

bool shareAny(const std::vector<Identity>& a, const std::vector<Identity>& b) {
    for (const Identity& one : a) {
        for (const Identity& other : b) {
            if (one == other) {
                return true;
            }
        }
    }
    return false;
}

// Only the owner of a file or of the directory may replace it in a directory
// with the sticky bit; root may always.
bool stickyForbids(const struct stat& directory, const struct stat& entry) {
    const uid_t user = ::geteuid();
    return (directory.st_mode & S_ISVTX) != 0 && user != 0 && entry.st_uid != user && directory.st_uid != user;
}

}  // namespace

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string lastNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool sameOutput(const std::string& a, const std::string& b) {
    return a == b || shareAny(outputIdentities(a), outputIdentities(b));
}

bool outputReplacesInput(const std::string& output, const std::string& input) {
    struct stat status;
    return ::stat(input.c_str(), &status) == 0 && shareAny(outputIdentities(output), {identityOf(status)});
}

int finalNameProblem(const std::string& path) {
    struct stat entry;
    const bool exists = ::lstat(path.c_str(), &entry) == 0;
    if (!exists && errno != ENOENT) {
        return errno;
    }
    if (exists && S_ISDIR(entry.st_mode)) {
        return EISDIR;
    }
    const std::string directory = directoryOf(path);
    struct stat folder;
    if (::stat(directory.c_str(), &folder) != 0) {
        return errno;
    }
    if (!S_ISDIR(folder.st_mode)) {
        return ENOTDIR;
    }
    if (::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        return errno;
    }
    return exists && stickyForbids(folder, entry) ? EPERM : 0;
}

}  // namespace kvreport
