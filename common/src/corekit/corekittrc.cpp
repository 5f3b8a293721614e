#include "corekittrc.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "corekiterr.h"

using Err = CKvToolException;

namespace fmt = TraceFormat;

namespace {

// One read call moves at most this many bytes of a large text.
const std::uint64_t kLargestRead = 1u << 30;

void decodeRecordHeader(const unsigned char* raw, TraceRecordHeader* record) {
    record->marker = fmt::get32(raw, fmt::MARKER);
    record->reserved04 = fmt::get32(raw, fmt::RESERVED04);
    record->word08 = fmt::get32(raw, fmt::WORD08);
    record->timestamp = decodeTraceTimestamp(raw);
    record->word28 = fmt::get32(raw, fmt::WORD28);
    record->word32 = fmt::get32(raw, fmt::WORD32);
    std::memcpy(record->label, raw + fmt::LABEL.offset, fmt::LABEL.size);
    record->word48 = fmt::get32(raw, fmt::WORD48);
    record->kind = fmt::get32(raw, fmt::KIND);
    record->textLength = fmt::get32(raw, fmt::TEXT_LENGTH);
    record->word60 = fmt::get32(raw, fmt::WORD60);
}

void decodeFileHeader(const unsigned char* raw, TraceFileHeader* header) {
    std::memcpy(header->magic, raw + fmt::MAGIC.offset, fmt::MAGIC.size);
    std::memcpy(header->reserved, raw + fmt::FILE_RESERVED.offset, fmt::FILE_RESERVED.size);
    std::memcpy(header->componentName, raw + fmt::COMPONENT_NAME.offset, fmt::COMPONENT_NAME.size);
    std::memcpy(header->osName, raw + fmt::OS_NAME.offset, fmt::OS_NAME.size);
}

// A name field need not be NUL-terminated: it is compared within its own
// bytes, on as many leading bytes as the expected name has.
template <std::size_t N>
bool leadingBytesEqual(const char (&field)[N], const char* expected) {
    if (expected == nullptr) {
        return true;
    }
    char name[N + 1] = {};
    std::memcpy(name, field, N);
    return std::strncmp(name, expected, std::strlen(expected)) == 0;
}

}  // namespace

CKvTraceReader::CKvTraceReader()
    : _text(nullptr), _largeText(nullptr), _offset(0), _recordOffset(0), _size(-1), _live(false), _cut(false) {
    std::memset(&_header, 0, sizeof(_header));
    std::memset(&_record, 0, sizeof(_record));
}

CKvTraceReader::~CKvTraceReader() { _freeText(); }

void CKvTraceReader::setLive(bool live) { _live = live; }

void CKvTraceReader::initialize(const char* path, const char* component, const char* osName) {
    _cut = false;
    _clearRecord();
    _block.clear();
    try {
        _file.initialize(path);
        _file.open("r");
    } catch (CKvToolException& e) {
        throw Err(__FILE__, __LINE__, e);
    }
    _offset = 0;
    _recordOffset = 0;
    _size = _file.getOpenSize();
    _readHeader(path, component, osName);
}

void CKvTraceReader::_readHeader(const char* path, const char* component, const char* osName) {
    const char* raw = _take(fmt::FILE_HEADER_SIZE);
    if (raw == nullptr) {
        // A live file this short was just created: its header is still to come.
        if (_live) {
            _cut = true;
            return;
        }
        throw Err(__FILE__, __LINE__, 0, Err::FILE_TYPE, path, nullptr);
    }
    _offset = fmt::FILE_HEADER_SIZE;
    decodeFileHeader(reinterpret_cast<const unsigned char*>(raw), &_header);
    bool valid = std::memcmp(_header.magic, fmt::MAGIC_TEXT, fmt::MAGIC.size) == 0 &&
                 leadingBytesEqual(_header.componentName, component) && leadingBytesEqual(_header.osName, osName);
    if (!valid) {
        throw Err(__FILE__, __LINE__, 0, Err::FILE_TYPE, path, nullptr);
    }
}

bool CKvTraceReader::nextRecord() {
    _clearRecord();
    if (_cut || !_readRecordHeader()) {
        return false;
    }
    if (_record.textLength != 0 && !_readText()) {
        _clearRecord();  // a record cut short is no record
        return false;
    }
    return true;
}

void CKvTraceReader::_clearRecord() {
    std::memset(&_record, 0, sizeof(_record));
    _freeText();
}

bool CKvTraceReader::_readRecordHeader() {
    _recordOffset = _offset;
    const char* raw = _take(fmt::RECORD_HEADER_SIZE);
    if (raw == nullptr) {
        return false;
    }
    _offset += fmt::RECORD_HEADER_SIZE;
    decodeRecordHeader(reinterpret_cast<const unsigned char*>(raw), &_record);
    return _record.marker != 0;
}

// The text area is padded to a multiple of 4 and followed by the 4-byte
// trailer; the text is ended in place, where the trailer begins. False when
// a live file ends inside them.
bool CKvTraceReader::_readText() {
    const std::uint64_t padded = fmt::paddedTextSize(_record.textLength);
    const std::uint64_t length = padded + fmt::TRAILER_SIZE;
    if (!_isInFile(length)) {
        return _endAtCut(__LINE__);
    }
    char* area = length <= static_cast<std::uint64_t>(LARGE_TEXT) ? _take(static_cast<std::size_t>(length))
                                                                  : _readLargeText(length);
    if (area == nullptr) {
        return _endAtCut(__LINE__);
    }
    _offset += length;
    const char* trailer = area + padded;  // compared in place: a call costs more than the bytes
    static_assert(fmt::TRAILER_MARK_SIZE == 3, "the trailer's mark is three bytes");
    if (trailer[0] != fmt::TRAILER_MARK[0] || trailer[1] != fmt::TRAILER_MARK[1] ||
        trailer[2] != fmt::TRAILER_MARK[2]) {
        throw Err(__FILE__, __LINE__, 0, Err::FILE_ETC);
    }
    area[padded] = '\0';
    _text = area;
    return true;
}

// A text area larger than a record in the block gets a buffer of its own:
// what the block holds of it, and the rest read straight into the buffer.
// Null when the file ends first.
char* CKvTraceReader::_readLargeText(std::uint64_t length) {
    _largeText = static_cast<char*>(std::malloc(static_cast<std::size_t>(length)));
    if (_largeText == nullptr) {
        throw Err(__FILE__, __LINE__, errno, Err::SYS_MEMORY);
    }
    std::uint64_t have = std::min<std::uint64_t>(_block.size(), length);
    std::memcpy(_largeText, _block.begin(), static_cast<std::size_t>(have));
    _block.takeTo(_block.begin() + have);
    while (have < length) {
        const int chunk = static_cast<int>(std::min<std::uint64_t>(length - have, kLargestRead));
        const unsigned int got = _read(_largeText + have, chunk);
        have += got;
        if (got < static_cast<unsigned int>(chunk)) {
            return nullptr;
        }
    }
    return _largeText;
}

// The next length bytes of the file, taken; null when the file ends first,
// and then whatever was left is taken.
char* CKvTraceReader::_take(std::size_t length) {
    while (_block.size() < length) {
        if (_fill() == 0) {
            _block.takeTo(_block.end());
            return nullptr;
        }
    }
    char* bytes = _block.begin();
    _block.takeTo(bytes + length);
    return bytes;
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

// The block is made when the first bytes are read. A failure of the file
// layer is raised again from the reader.
std::size_t CKvTraceReader::_fill() {
    try {
        if (_block.capacity() == 0) {
            _block.initialize(BLOCK_SIZE);
        }
        return _block.fill(_file);
    } catch (CKvToolException& e) {
        throw Err(__FILE__, __LINE__, e);
    }
}

unsigned int CKvTraceReader::_read(char* buffer, int size) {
    try {
        return _file.read(buffer, 1, size);
    } catch (CKvToolException& e) {
        throw Err(__FILE__, __LINE__, e);
    }
}

void CKvTraceReader::_freeText() {
    std::free(_largeText);
    _largeText = nullptr;
    _text = nullptr;
}
