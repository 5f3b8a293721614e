#include "corekittrc.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "corekiterr.h"

using Err = CKvToolException;

namespace {

std::uint16_t decode16(const unsigned char* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

std::uint32_t decode32(const unsigned char* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

void decodeRecordHeader(const unsigned char* raw, TraceRecordHeader* record) {
    record->marker = decode32(raw + 0);
    record->reserved04 = decode32(raw + 4);
    record->word08 = decode32(raw + 8);
    TraceTimestamp& t = record->timestamp;
    t.year = decode16(raw + 12);
    t.month = decode16(raw + 14);
    t.unused = decode16(raw + 16);
    t.day = decode16(raw + 18);
    t.hour = decode16(raw + 20);
    t.minute = decode16(raw + 22);
    t.second = decode16(raw + 24);
    t.millisecond = decode16(raw + 26);
    record->word28 = decode32(raw + 28);
    record->word32 = decode32(raw + 32);
    std::memcpy(record->label, raw + 36, sizeof(record->label));
    record->word48 = decode32(raw + 48);
    record->kind = decode32(raw + 52);
    record->textLength = decode32(raw + 56);
    record->word60 = decode32(raw + 60);
}

bool leadingBytesEqual(const char* field, const char* expected) {
    return expected == nullptr || std::strncmp(field, expected, std::strlen(expected)) == 0;
}

}  // namespace

CKvTraceReader::CKvTraceReader() : _text(nullptr), _offset(0), _size(-1), _live(false), _cut(false) {
    std::memset(&_header, 0, sizeof(_header));
    std::memset(&_record, 0, sizeof(_record));
}

CKvTraceReader::~CKvTraceReader() { _freeText(); }

void CKvTraceReader::setLive(bool live) { _live = live; }

void CKvTraceReader::initialize(const char* path, const char* component, const char* osName) {
    _cut = false;
    try {
        _file.initialize(path);
        _file.open("r");
    } catch (CKvToolException& e) {
        throw Err(__FILE__, __LINE__, e);
    }
    _offset = 0;
    _size = _file.getOpenSize();
    _readHeader(path, component, osName);
}

void CKvTraceReader::_readHeader(const char* path, const char* component, const char* osName) {
    unsigned char raw[FILE_HEADER_SIZE];
    if (_read(raw, 1, FILE_HEADER_SIZE) < static_cast<unsigned int>(FILE_HEADER_SIZE)) {
        // A live file this short was just created: its header is still to come.
        if (_live) {
            _cut = true;
            return;
        }
        throw Err(__FILE__, __LINE__, 0, Err::FILE_TYPE, path, nullptr);
    }
    _offset = FILE_HEADER_SIZE;
    std::memcpy(&_header, raw, sizeof(_header));
    // The name fields need not be NUL-terminated: compare within their own bytes.
    char componentName[sizeof(_header.componentName) + 1] = {};
    char os[sizeof(_header.osName) + 1] = {};
    std::memcpy(componentName, _header.componentName, sizeof(_header.componentName));
    std::memcpy(os, _header.osName, sizeof(_header.osName));
    bool valid = std::memcmp(_header.magic, "TR", 2) == 0 &&
                 leadingBytesEqual(componentName, component) && leadingBytesEqual(os, osName);
    if (!valid) {
        throw Err(__FILE__, __LINE__, 0, Err::FILE_TYPE, path, nullptr);
    }
}

bool CKvTraceReader::nextRecord() {
    std::memset(&_record, 0, sizeof(_record));
    _freeText();
    if (_cut || !_readRecordHeader()) {
        return false;
    }
    if (_record.textLength != 0 && !_readText()) {
        std::memset(&_record, 0, sizeof(_record));
        _freeText();
        return false;
    }
    return true;
}

bool CKvTraceReader::_readRecordHeader() {
    unsigned char raw[RECORD_HEADER_SIZE];
    if (_read(raw, 1, RECORD_HEADER_SIZE) < static_cast<unsigned int>(RECORD_HEADER_SIZE)) {
        return false;
    }
    _offset += RECORD_HEADER_SIZE;
    decodeRecordHeader(raw, &_record);
    return _record.marker != 0;
}

// The text area is padded to a multiple of 4 and followed by the 4-byte
// trailer, so the whole of it is read in 4-byte items with one call. False
// when a live file ends inside them.
bool CKvTraceReader::_readText() {
    const std::uint64_t padded = (static_cast<std::uint64_t>(_record.textLength) + 3) & ~std::uint64_t{3};
    const std::uint64_t length = padded + 4;
    if (!_isInFile(length)) {
        return _endAtCut(__LINE__);
    }
    _text = static_cast<char*>(std::malloc(static_cast<size_t>(length)));
    if (_text == nullptr) {
        throw Err(__FILE__, __LINE__, errno, Err::SYS_MEMORY);
    }
    std::memset(_text, 0, static_cast<size_t>(length));
    const int items = static_cast<int>(length / 4);
    if (_read(_text, 4, items) < static_cast<unsigned int>(items)) {
        return _endAtCut(__LINE__);
    }
    _offset += length;
    if (std::memcmp(_text + padded, "END", 3) != 0) {
        throw Err(__FILE__, __LINE__, 0, Err::FILE_ETC);
    }
    _text[padded] = '\0';
    return true;
}

// A damaged text length can claim up to 4 GiB; a claim that reaches past the
// end of the file is taken for a cut-short record before any allocation.
// The size is read again once before that, in case the file has grown.
bool CKvTraceReader::_isInFile(std::uint64_t length) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (_size >= 0 && static_cast<std::uint64_t>(_size) >= _offset &&
            length <= static_cast<std::uint64_t>(_size) - _offset) {
            return true;
        }
        _size = _file.getOpenSize();
    }
    return false;
}

// A file that ends too early: a live one simply holds no more records (the
// monitor has not written the rest yet), any other is cut short.
bool CKvTraceReader::_endAtCut(long line) {
    if (!_live) {
        throw Err(__FILE__, line, 0, Err::FILE_READ, _file.getPath(), nullptr);
    }
    _cut = true;
    return false;
}

// A read failure of the file layer is raised again from the reader.
unsigned int CKvTraceReader::_read(void* buffer, int size, int count) {
    try {
        return _file.read(buffer, size, count);
    } catch (CKvToolException& e) {
        throw Err(__FILE__, __LINE__, e);
    }
}

void CKvTraceReader::_freeText() {
    std::free(_text);
    _text = nullptr;
}
