#include "corekiterr.h"

#include <cstdio>
#include <cstring>

#include "corekitutil.h"

namespace {

// Indexed by error type code; codes 1 and 21 sit between groups and have no name.
const char* const kTypeNames[] = {
    "DEFAULT",     "",           "SYS_MEMORY",   "SYS_ETC",     "PROC_ARGUMENT", "PROC_EXCLUSIVE",
    "PROC_INIT",   "PROC_ETC",   "FILE_IO",      "FILE_INIT",   "FILE_OPEN",     "FILE_CLOSE",
    "FILE_READ",   "FILE_WRITE", "FILE_TYPE",    "FILE_PATH",   "FILE_CREATE",   "FILE_REMOVE",
    "FILE_SEEK",   "FILE_LF",    "FILE_ETC",     "",            "WIN32_OPEN",    "WIN32_CLOSE",
    "WIN32_READ",  "WIN32_WRITE", "WIN32_TYPE",  "WIN32_MEMORY", "WIN32_ETC",
};
const int kTypeCount = static_cast<int>(sizeof(kTypeNames) / sizeof(kTypeNames[0]));

void setText(char* field, int size, const char* text) {
    std::memset(field, 0, static_cast<size_t>(size));
    if (text != nullptr && text[0] != '\0') {
        CKvStringUtil::copy(field, size, text);
    }
}

}  // namespace

CKvToolException::CKvToolException() {
    _clear();
}

CKvToolException::CKvToolException(const char* source, long line, int errnum, int type) {
    _clear();
    setSource(source);
    setLine(line);
    setErrno(errnum);
    setType(type);
}

CKvToolException::CKvToolException(const char* source, long line, int errnum, int type,
                                   const char* detail, const char* message)
    : CKvToolException(source, line, errnum, type) {
    setDetail(detail);
    setMessage(message);
}

CKvToolException::CKvToolException(const char* source, long line, CKvToolException& cause)
    : CKvToolException(source, line, cause._errno, cause._type, cause._detail, cause._message) {}

CKvToolException::CKvToolException(const CKvToolException& other) {
    _clear();
    _copy(other);
}

CKvToolException& CKvToolException::operator=(const CKvToolException& other) {
    if (this != &other) {
        _copy(other);
    }
    return *this;
}

CKvToolException::~CKvToolException() = default;

const char* CKvToolException::toString() {
    char typeName[1024];
    _getErrTypeStr(typeName, sizeof(typeName), _type);
    std::memset(_text, 0, sizeof(_text));
    std::snprintf(_text, sizeof(_text),
                  "error=[%.256s(%d) : errno=%d : type=%s : detail=%s : message=%s]", _source,
                  static_cast<int>(_line), _errno, typeName, _detail, _message);
    return _text;
}

void CKvToolException::setSource(const char* source) {
    std::memset(_source, 0, sizeof(_source));
    if (source != nullptr && source[0] != '\0') {
        CKvStringUtil::toFileName(_source, SOURCE_SIZE, source);
    }
}

void CKvToolException::setLine(long line) { _line = line; }
void CKvToolException::setErrno(int errnum) { _errno = errnum; }
void CKvToolException::setType(int type) { _type = type; }
void CKvToolException::setDetail(const char* detail) { setText(_detail, DETAIL_SIZE, detail); }
void CKvToolException::setMessage(const char* message) { setText(_message, MESSAGE_SIZE, message); }

const char* CKvToolException::getMessage() const { return _message; }
const char* CKvToolException::getDetail() const { return _detail; }
int CKvToolException::getType() const { return _type; }
int CKvToolException::getErrno() const { return _errno; }

char* CKvToolException::_getErrTypeStr(char* buffer, int size, int type) {
    if (buffer == nullptr || size < 1) {
        return buffer;
    }
    std::memset(buffer, 0, static_cast<size_t>(size));
    if (type >= 0 && type < kTypeCount) {
        CKvStringUtil::copy(buffer, size, kTypeNames[type]);
    }
    return buffer;
}

void CKvToolException::_clear() {
    std::memset(_source, 0, sizeof(_source));
    _line = 0;
    _errno = 0;
    _type = 0;
    std::memset(_detail, 0, sizeof(_detail));
    std::memset(_message, 0, sizeof(_message));
    std::memset(_text, 0, sizeof(_text));
}

void CKvToolException::_copy(const CKvToolException& other) {
    setSource(other._source);
    setLine(other._line);
    setErrno(other._errno);
    setType(other._type);
    setDetail(other._detail);
    setMessage(other._message);
}
