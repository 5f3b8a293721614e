// One path of the file system: whether it existed and what it was when it was
// named, and at most one open standard I/O stream on it. Every file the tools
// open, read, write, copy or delete goes through CKvFileAccess, and every
// failure is raised as a CKvToolException with the path as detail.
#ifndef COREKITFILE_H
#define COREKITFILE_H

#include <cstdio>

enum FileType : int { TYPE_NONE = -1, TYPE_OTHER = 0, TYPE_FILE = 1, TYPE_DIRECTORY = 2 };

class CKvFileAccess {
public:
    static const int PATH_SIZE = 1024;
    // A copy's chunk: each is one read and one write call.
    static const long COPY_CHUNK_SIZE = 10485760;
    // Stream buffer: large enough that reading and writing big files costs
    // few system calls, small enough for several open streams.
    static const int STREAM_BUFFER_SIZE = 131072;

    CKvFileAccess();
    virtual ~CKvFileAccess();
    CKvFileAccess(const CKvFileAccess&) = delete;
    CKvFileAccess& operator=(const CKvFileAccess&) = delete;

    void initialize(const char* path);
    void open(const char* mode);
    void close(bool raise);
    bool readln(char* buffer, int size);
    void writeln(const char* text);
    unsigned int read(void* buffer, int size, int count);
    void write(void* buffer, int size, int count);
    void seek(long offset, int origin);
    // The position in the open stream, as an offset from its start.
    long tell();
    void copy(const char* destination);
    void copy(const char* destination, long chunkSize);
    void deletePath(FileType type);
    const char* getPath() const;
    // Size in bytes of the open file as the system reports it now; -1 when
    // nothing is open or the size cannot be read.
    long long getOpenSize() const;

    // Probed by initialize only: true when the path could be opened for reading.
    bool _exists;
    // Probed by initialize only: what the path was at that time.
    FileType _type;

private:
    bool _closeStream() noexcept;
    void _setExists();
    void _setType();
    void _deleteFile();
    void _deleteDir();
    void _copyData(CKvFileAccess* destination, long chunkSize);
    void _requireStream() const;

    char _path[PATH_SIZE];
    std::FILE* _stream;
    char* _buffer;  // the open stream's buffer, or null for the default one
};

#endif
