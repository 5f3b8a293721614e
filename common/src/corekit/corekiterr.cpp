/*
 * Holds an error's source file name, line, errno, type code, detail and message in fixed character
 * fields, and formats them into one more field on request. Every constructor clears all fields
 * before setting any, and copying goes field by field through the same setters that construction
 * uses. raiseAs and raiseWith throw a new error that keeps a cause's errno, detail and message
 * under a new source and line, replacing only the type or only the message. The spelling of a type
 * comes from a table built from the type list macro.
 */
#include "corekiterr.h"

#include <cstdio>
#include <cstring>

#include "corekitutil.h"

namespace {

struct TypeName {
    int type;
    const char* name;
};

// Each type the list macro names becomes one entry pairing its constant with its own spelling, so
// the table always follows the list.
#define COREKIT_ERROR_TYPE_NAME(name, code) {CKvToolException::name, #name},
const TypeName kTypeNames[] = {COREKIT_ERROR_TYPES(COREKIT_ERROR_TYPE_NAME)};
#undef COREKIT_ERROR_TYPE_NAME

// Empty for a code without a name.
const char* nameOf(int type) {
    // The search is linear and returns the first matching entry, so if two names share a code the
    // earlier one is shown.
    for (const TypeName& entry : kTypeNames) {
        if (entry.type == type) {
            return entry.name;
        }
    }
    return "";
}

void setText(char* field, int size, const char* text) {
    // The field is zeroed whole first, so a null or empty text leaves it all NULs and a shorter
    // text leaves no remains of an earlier one.
    std::memset(field, 0, static_cast<size_t>(size));
    if (text != nullptr && text[0] != '\0') {
        CKvStringUtil::copy(field, size, text);
    }
}

}  // namespace

CKvToolException::CKvToolException() { _clear(); }

CKvToolException::CKvToolException(const char* source, long line, int errnum, int type) {
    _clear();
    setSource(source);
    setLine(line);
    setErrno(errnum);
    setType(type);
}

CKvToolException::CKvToolException(const char* source, long line, int errnum, int type, const char* detail,
                                   const char* message)
    : CKvToolException(source, line, errnum, type) {
    setDetail(detail);
    setMessage(message);
}

// The new error takes its source and line from the caller, but its errno, type, detail and message
// from the cause.
CKvToolException::CKvToolException(const char* source, long line, CKvToolException& cause)
    : CKvToolException(source, line, cause._errno, cause._type, cause._detail, cause._message) {}

CKvToolException::CKvToolException(const CKvToolException& other) {
    // The fields are cleared before copying because _copy sets every field except _text.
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

// Each call rewrites _text, so the returned pointer shows only the latest call's result. The
// source is cut to 256 characters there, and the line is cast to int.
const char* CKvToolException::toString() {
    char typeName[1024];
    _getErrTypeStr(typeName, sizeof(typeName), _type);
    std::memset(_text, 0, sizeof(_text));
    std::snprintf(_text, sizeof(_text), "error=[%.256s(%d) : errno=%d : type=%s : detail=%s : message=%s]", _source,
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
    CKvStringUtil::copy(buffer, size, nameOf(type));
    return buffer;
}

// The thrown error keeps the cause's errno, detail and message and takes the given type; the
// function never returns normally.
void CKvToolException::raiseAs(const char* source, long line, CKvToolException& cause, int type) {
    CKvToolException error(source, line, cause);
    error.setType(type);
    throw error;
}

void CKvToolException::raiseWith(const char* source, long line, CKvToolException& cause, const char* message) {
    CKvToolException error(source, line, cause);
    error.setMessage(message);
    throw error;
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

// _text is left alone, so an assigned error keeps its old formatted text until toString is called
// again.
void CKvToolException::_copy(const CKvToolException& other) {
    setSource(other._source);
    setLine(other._line);
    setErrno(other._errno);
    setType(other._type);
    setDetail(other._detail);
    setMessage(other._message);
}
