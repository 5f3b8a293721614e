#include "fuzzsupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kvfuzz {

namespace {

std::string systemError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

void removeWorkDir() { removeTree(workDir()); }

std::string makeTempDir(const std::string& parent) {
    std::string pattern = parent + "/kvfuzz.XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error(systemError("cannot make a directory like", pattern));
    }
    return buffer.data();
}

std::string tempRoot() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp";
}

}  // namespace

std::vector<std::string> split(const std::string& bytes, char separator, std::size_t maxPieces) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (pieces.size() + 1 < maxPieces) {
        std::size_t end = bytes.find(separator, start);
        if (end == std::string::npos) {
            break;
        }
        pieces.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    pieces.push_back(bytes.substr(start));
    return pieces;
}

std::string join(const std::vector<std::string>& pieces, char separator) {
    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            joined += separator;
        }
        joined += pieces[i];
    }
    return joined;
}

bool cutInput(const std::uint8_t* data, std::size_t size, std::size_t count, unsigned char& control,
              std::vector<std::string>& pieces) {
    if (size < 1) {
        return false;
    }
    control = data[0];
    pieces = split(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), kPieceSeparator, count);
    return pieces.size() == count;
}

// The clean-up is registered after the name is built, so that it runs before
// the name is destroyed at exit.
const std::string& workDir() {
    static const std::string dir = makeTempDir(tempRoot());
    static const bool removedAtExit = std::atexit(removeWorkDir) == 0;
    (void)removedAtExit;
    return dir;
}

ScratchDir::ScratchDir() : _path(makeTempDir(workDir())) {}

ScratchDir::~ScratchDir() { removeTree(_path); }

std::string ScratchDir::newFile(const std::string& bytes) const {
    std::string pattern = _path + "/input.XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    int fd = mkstemp(buffer.data());
    if (fd < 0) {
        throw std::runtime_error(systemError("cannot make a file like", pattern));
    }
    ::close(fd);
    writeFile(buffer.data(), bytes);
    return buffer.data();
}

std::string ScratchDir::putFile(const std::string& name, const std::string& bytes) const {
    std::string path = _path + "/" + name;
    writeFile(path, bytes);
    return path;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::vector<std::string> listDir(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* stream = ::opendir(dir.c_str())) {
        while (const struct dirent* entry = ::readdir(stream)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        ::closedir(stream);
    }
    return names;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        throw std::runtime_error(systemError("cannot write", path));
    }
}

void removeTree(const std::string& path) { nftw(path.c_str(), removeEntry, 8, FTW_DEPTH | FTW_PHYS); }

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::size_t next = end == std::string::npos ? text.size() : end + 1;
        result.push_back(text.substr(start, next - start));
        start = next;
    }
    return result;
}

void fail(const char* target, const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", target, what.c_str());
    std::abort();
}

}  // namespace kvfuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::fflush(stdout);
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        ::close(null);
    }
    return 0;
}
