// The one exception type of the tool family. Every failure below the driver is
// raised as a CKvToolException that records where it was raised, the errno of
// the failing call, an error type code, a detail text (usually a path) and the
// message the user is to see. All fields live inline, so building, copying and
// throwing one never allocates.
#ifndef COREKITERR_H
#define COREKITERR_H

// The error types: each name with its code. The enumeration and the names
// that toString prints are both made from this one list, so they cannot
// drift apart. The codes fall into groups (2-3 system, 4-7 process, 8-20
// file, 22-28 the Windows file interface); codes 1 and 21 sit between the
// groups and have no name.
#define COREKIT_ERROR_TYPES(X) \
    X(DEFAULT, 0)              \
    X(SYS_MEMORY, 2)           \
    X(SYS_ETC, 3)              \
    X(PROC_ARGUMENT, 4)        \
    X(PROC_EXCLUSIVE, 5)       \
    X(PROC_INIT, 6)            \
    X(PROC_ETC, 7)             \
    X(FILE_IO, 8)              \
    X(FILE_INIT, 9)            \
    X(FILE_OPEN, 10)           \
    X(FILE_CLOSE, 11)          \
    X(FILE_READ, 12)           \
    X(FILE_WRITE, 13)          \
    X(FILE_TYPE, 14)           \
    X(FILE_PATH, 15)           \
    X(FILE_CREATE, 16)         \
    X(FILE_REMOVE, 17)         \
    X(FILE_SEEK, 18)           \
    X(FILE_LF, 19)             \
    X(FILE_ETC, 20)            \
    X(WIN32_OPEN, 22)          \
    X(WIN32_CLOSE, 23)         \
    X(WIN32_READ, 24)          \
    X(WIN32_WRITE, 25)         \
    X(WIN32_TYPE, 26)          \
    X(WIN32_MEMORY, 27)        \
    X(WIN32_ETC, 28)

class CKvToolException {
public:
#define COREKIT_ERROR_TYPE_ENUMERATOR(name, code) name = (code),
    enum ErrorType { COREKIT_ERROR_TYPES(COREKIT_ERROR_TYPE_ENUMERATOR) };
#undef COREKIT_ERROR_TYPE_ENUMERATOR

    static const int SOURCE_SIZE = 256;
    static const int DETAIL_SIZE = 1024;
    static const int MESSAGE_SIZE = 1024;
    static const int TEXT_SIZE = 4096;

    CKvToolException();
    CKvToolException(const char* source, long line, int errnum, int type);
    CKvToolException(const char* source, long line, int errnum, int type, const char* detail, const char* message);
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

    // Raise a caught exception again from the catching site: the new one
    // names the given source and line and keeps the cause's errno, detail
    // and message, with the type given (raiseAs) or the message given
    // (raiseWith) in place of the cause's.
    [[noreturn]] static void raiseAs(const char* source, long line, CKvToolException& cause, int type);
    [[noreturn]] static void raiseWith(const char* source, long line, CKvToolException& cause, const char* message);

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
