// The one exception type of the tool family. Every failure below the driver is
// raised as a CKvToolException that records where it was raised, the errno of
// the failing call, an error type code, a detail text (usually a path) and the
// message the user is to see. All fields live inline, so building, copying and
// throwing one never allocates.
#ifndef COREKITERR_H
#define COREKITERR_H

class CKvToolException {
public:
    enum ErrorType {
        DEFAULT = 0,
        SYS_MEMORY = 2,
        SYS_ETC = 3,
        PROC_ARGUMENT = 4,
        PROC_EXCLUSIVE = 5,
        PROC_INIT = 6,
        PROC_ETC = 7,
        FILE_IO = 8,
        FILE_INIT = 9,
        FILE_OPEN = 10,
        FILE_CLOSE = 11,
        FILE_READ = 12,
        FILE_WRITE = 13,
        FILE_TYPE = 14,
        FILE_PATH = 15,
        FILE_CREATE = 16,
        FILE_REMOVE = 17,
        FILE_SEEK = 18,
        FILE_LF = 19,
        FILE_ETC = 20,
        WIN32_OPEN = 22,
        WIN32_CLOSE = 23,
        WIN32_READ = 24,
        WIN32_WRITE = 25,
        WIN32_TYPE = 26,
        WIN32_MEMORY = 27,
        WIN32_ETC = 28
    };

    static const int SOURCE_SIZE = 256;
    static const int DETAIL_SIZE = 1024;
    static const int MESSAGE_SIZE = 1024;
    static const int TEXT_SIZE = 4096;

    CKvToolException();
    CKvToolException(const char* source, long line, int errnum, int type);
    CKvToolException(const char* source, long line, int errnum, int type,
                     const char* detail, const char* message);
    // Relocating form: names the catching site, keeps the cause's error data.
    CKvToolException(const char* source, long line, CKvToolException& cause);
    CKvToolException(const CKvToolException& other);
    CKvToolException& operator=(const CKvToolException& other);
    virtual ~CKvToolException();

    virtual const char* toString();

    void setSource(const char* source);
    void setLine(long line);
    void setErrno(int errnum);
    void setType(int type);
    void setDetail(const char* detail);
    void setMessage(const char* message);

    const char* getMessage() const;
    const char* getDetail() const;
    int getType() const;
    int getErrno() const;

    static char* _getErrTypeStr(char* buffer, int size, int type);

private:
    void _clear();
    void _copy(const CKvToolException& other);

    char _source[SOURCE_SIZE];
    long _line;
    int _errno;
    int _type;
    char _detail[DETAIL_SIZE];
    char _message[MESSAGE_SIZE];
    char _text[TEXT_SIZE];
};

#endif
