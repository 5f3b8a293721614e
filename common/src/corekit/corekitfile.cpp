/*
 * Wraps one stdio stream over one path, with failures raised as CKvToolException. The path must be
 * given to initialize first, which records whether the path can be opened for reading and what
 * kind of object it names; that kind is not looked up again later. open replaces any earlier
 * stream, and every read, write, seek and tell requires an open stream, else FILE_INIT is raised.
 * copy streams this file to another path chunk by chunk, and deletePath removes a file or an empty
 * directory according to the recorded kind.
 */
#include "corekitfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "corekiterr.h"
#include "corekitsig.h"
#include "corekitutil.h"

using Err = CKvToolException;

namespace {

// A copy tells its two sides apart by the error type: whatever goes wrong
// with the source is a read failure, whatever goes wrong with the
// destination a write failure.
unsigned int readChunk(CKvFileAccess& source, char* buffer, int size) {
    // raiseAs always throws, so this only turns a failure of the source into a FILE_READ error
    // while keeping its errno and detail.
    try {
        return source.read(buffer, 1, size);
    } catch (CKvToolException& e) {
        Err::raiseAs(__FILE__, __LINE__, e, Err::FILE_READ);
    }
}

void writeChunk(CKvFileAccess& destination, char* buffer, unsigned int size) {
    try {
        destination.write(buffer, 1, static_cast<int>(size));
    } catch (CKvToolException& e) {
        Err::raiseAs(__FILE__, __LINE__, e, Err::FILE_WRITE);
    }
}

}  // namespace

CKvFileAccess::CKvFileAccess() : _exists(false), _type(TYPE_NONE), _stream(nullptr), _buffer(nullptr) {
    std::memset(_path, 0, sizeof(_path));
}

CKvFileAccess::~CKvFileAccess() { _closeStream(); }

// Besides recording the path, this closes any stream left open from an earlier path, because
// _setExists calls close.
void CKvFileAccess::initialize(const char* path) {
    if (path == nullptr || path[0] == '\0') {
        throw Err(__FILE__, __LINE__, 0, Err::PROC_ARGUMENT);
    }
    // A longer path cannot be held whole, and a cut one would name another file.
    if (std::strlen(path) >= sizeof(_path)) {
        throw Err(__FILE__, __LINE__, 0, Err::FILE_PATH, path, nullptr);
    }
    CKvStringUtil::copy(_path, sizeof(_path), path);
    _setExists();
    _setType();
}

void CKvFileAccess::open(const char* mode) {
    if (mode == nullptr) {
        throw Err(__FILE__, __LINE__, errno, Err::PROC_ARGUMENT);
    }
    if (_path[0] == '\0') {
        throw Err(__FILE__, __LINE__, 0, Err::FILE_PATH, _path, nullptr);
    }
    // An earlier stream is closed without raising, so a failed close of the old file cannot stop
    // the new one from opening.
    close(false);
    _stream = std::fopen(_path, mode);
    if (_stream == nullptr) {
        throw Err(__FILE__, __LINE__, errno, Err::FILE_OPEN, _path, nullptr);
    }
    // Without its own buffer the stream keeps the default one.
    _buffer = static_cast<char*>(std::malloc(STREAM_BUFFER_SIZE));
    if (_buffer != nullptr) {
        std::setvbuf(_stream, _buffer, _IOFBF, STREAM_BUFFER_SIZE);
    }
}

void CKvFileAccess::close(bool raise) {
    if (!_closeStream() && raise) {
        throw Err(__FILE__, __LINE__, errno, Err::FILE_CLOSE, _path, nullptr);
    }
}

// False when the close failed, with errno telling why. Never raises, so
// that the destructor can use it.
bool CKvFileAccess::_closeStream() noexcept {
    if (_stream == nullptr) {
        return true;
    }
    errno = 0;
    // errno is saved right after fclose and restored after free, because free may change errno and
    // close reports the value from fclose.
    int rc = std::fclose(_stream);
    int closeErrno = errno;
    _stream = nullptr;
    std::free(_buffer);
    _buffer = nullptr;
    errno = closeErrno;
    return rc == 0;
}

bool CKvFileAccess::readln(char* buffer, int size) {
    if (buffer == nullptr) {
        throw Err(__FILE__, __LINE__, 0, Err::PROC_ARGUMENT);
    }
    _requireStream();
    // fgets reads at most size - 1 bytes, so a longer line comes back in several pieces. False
    // means end of file with nothing read.
    if (std::fgets(buffer, size, _stream) != nullptr) {
        return true;
    }
    if (std::ferror(_stream)) {
        throw Err(__FILE__, __LINE__, errno, Err::FILE_READ, _path, nullptr);
    }
    return false;
}

void CKvFileAccess::writeln(const char* text) {
    if (text == nullptr) {
        throw Err(__FILE__, __LINE__, 0, Err::PROC_ARGUMENT);
    }
    _requireStream();
    if (std::fputs(text, _stream) == EOF) {
        throw Err(__FILE__, __LINE__, errno, Err::FILE_WRITE, _path, nullptr);
    }
}

unsigned int CKvFileAccess::read(void* buffer, int size, int count) {
    if (buffer == nullptr || size < 0 || count < 0) {
        throw Err(__FILE__, __LINE__, 0, Err::PROC_ARGUMENT);
    }
    _requireStream();
    size_t wanted = static_cast<size_t>(count);
    size_t got = std::fread(buffer, static_cast<size_t>(size), wanted, _stream);
    // A short count without a stream error is end of file and is returned, not raised; with size
    // 0, nothing is read.
    if (got < wanted && std::ferror(_stream)) {
        throw Err(__FILE__, __LINE__, errno, Err::FILE_READ, _path, nullptr);
    }
    return static_cast<unsigned int>(got);
}

void CKvFileAccess::write(void* buffer, int size, int count) {
    if (buffer == nullptr || size < 0 || count < 0) {
        throw Err(__FILE__, __LINE__, 0, Err::PROC_ARGUMENT);
    }
    _requireStream();
    errno = 0;
    size_t wanted = static_cast<size_t>(count);
    size_t put = std::fwrite(buffer, static_cast<size_t>(size), wanted, _stream);
    if (put < wanted && std::ferror(_stream)) {
        throw Err(__FILE__, __LINE__, errno, Err::FILE_WRITE, _path, nullptr);
    }
}

void CKvFileAccess::seek(long offset, int origin) {
    // Origin 0, 1 and 2 select SEEK_SET, SEEK_CUR and SEEK_END.
    static const int kOrigins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (origin < 0 || origin > 2) {
        throw Err(__FILE__, __LINE__, 0, Err::PROC_ARGUMENT);
    }
    _requireStream();
    if (std::fseek(_stream, offset, kOrigins[origin]) != 0) {
        throw Err(__FILE__, __LINE__, errno, Err::FILE_SEEK, _path, nullptr);
    }
}

long CKvFileAccess::tell() {
    _requireStream();
    long position = std::ftell(_stream);
    if (position < 0) {
        throw Err(__FILE__, __LINE__, errno, Err::FILE_SEEK, _path, nullptr);
    }
    return position;
}

void CKvFileAccess::copy(const char* destination) { copy(destination, COPY_CHUNK_SIZE); }

void CKvFileAccess::copy(const char* destination, long chunkSize) {
    if (destination == nullptr) {
        throw Err(__FILE__, __LINE__, 0, Err::FILE_PATH);
    }
    // One read call moves at most INT_MAX bytes, so a chunk may not be larger.
    if (chunkSize < 1 || chunkSize > INT_MAX) {
        throw Err(__FILE__, __LINE__, 0, Err::PROC_ARGUMENT);
    }
    CKvFileAccess target;
    try {
        // The source is reopened for reading, so the copy always starts at its first byte. On
        // success a failed close of the target raises, so a write that only fails on flushing is
        // still reported. On failure both files are closed without raising before the error is
        // rethrown.
        open("r");
        target.initialize(destination);
        target.open("w");
        _copyData(&target, chunkSize);
        target.close(true);
        close(false);
    } catch (CKvToolException&) {
        target.close(false);
        close(false);
        throw;
    }
}

void CKvFileAccess::deletePath(FileType type) {
    if (_path[0] == '\0') {
        throw Err(__FILE__, __LINE__, 0, Err::FILE_PATH, _path, nullptr);
    }
    // The kind is the one recorded by initialize. Asking for a file or a directory when the path
    // is of another kind raises without deleting anything.
    if ((type == TYPE_FILE || type == TYPE_DIRECTORY) && type != _type) {
        throw Err(__FILE__, __LINE__, errno, Err::FILE_REMOVE, _path, nullptr);
    }
    FileType target = type;
    // Any other value, TYPE_NONE for example, deletes by the recorded kind; TYPE_OTHER, or a
    // recorded kind of none or other, deletes nothing.
    if (type != TYPE_FILE && type != TYPE_DIRECTORY && type != TYPE_OTHER) {
        target = _type;
    }
    if (target == TYPE_FILE) {
        _deleteFile();
    } else if (target == TYPE_DIRECTORY) {
        _deleteDir();
    }
}

const char* CKvFileAccess::getPath() const { return _path; }

long long CKvFileAccess::getOpenSize() const {
    struct stat status;
    // Returns -1 when there is no stream or fstat fails. The size is the one on disk, so data
    // still in the stream buffer is not counted.
    if (_stream == nullptr || fstat(fileno(_stream), &status) != 0) {
        return -1;
    }
    return static_cast<long long>(status.st_size);
}

// Opening for reading is the existence test: a path that exists but cannot be
// read counts as missing. The probe opens without blocking, so a FIFO or a
// device at the path answers at once instead of waiting for a writer.
void CKvFileAccess::_setExists() {
    close(false);
    _exists = false;
    // O_NOCTTY keeps a terminal at the path from becoming the process's controlling terminal when
    // probed.
    int fd = ::open(_path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) {
        _exists = true;
        ::close(fd);
    }
}

void CKvFileAccess::_setType() {
    struct stat status;
    // stat follows symbolic links, so a link to a regular file counts as a file.
    if (stat(_path, &status) != 0) {
        _type = TYPE_NONE;
    } else if (S_ISDIR(status.st_mode)) {
        _type = TYPE_DIRECTORY;
    } else if (S_ISREG(status.st_mode)) {
        _type = TYPE_FILE;
    } else {
        _type = TYPE_OTHER;
    }
}

void CKvFileAccess::_deleteFile() {
    close(false);
    if (std::remove(_path) != 0) {
        throw Err(__FILE__, __LINE__, errno, Err::FILE_REMOVE, _path, nullptr);
    }
}

void CKvFileAccess::_deleteDir() {
    if (rmdir(_path) != 0) {
        throw Err(__FILE__, __LINE__, errno, Err::FILE_REMOVE, _path, nullptr);
    }
}

// The buffer is released by unique_ptr on every exit, including a throw from
// CKvInterruption::check, which runs before each chunk. The loop ends at the first read shorter
// than a chunk. With 4096-byte chunks, a 10000-byte file is read as 4096, 4096 and 1808 bytes; an
// 8192-byte file needs a third read that gets 0 bytes and writes nothing.
void CKvFileAccess::_copyData(CKvFileAccess* destination, long chunkSize) {
    std::unique_ptr<char, decltype(&std::free)> buffer(static_cast<char*>(std::malloc(static_cast<size_t>(chunkSize))),
                                                       &std::free);
    if (buffer == nullptr) {
        throw Err(__FILE__, __LINE__, errno, Err::SYS_MEMORY);
    }
    const int chunk = static_cast<int>(chunkSize);
    unsigned int got = 0;
    do {
        CKvInterruption::check();
        std::memset(buffer.get(), 0, static_cast<size_t>(chunkSize));
        got = readChunk(*this, buffer.get(), chunk);
        if (got > 0) {
            writeChunk(*destination, buffer.get(), got);
        }
    } while (got == static_cast<unsigned int>(chunk));
}

void CKvFileAccess::_requireStream() const {
    if (_stream == nullptr) {
        throw Err(__FILE__, __LINE__, 0, Err::FILE_INIT, _path, nullptr);
    }
}
