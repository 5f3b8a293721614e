#include "corekitblk.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "corekiterr.h"
#include "corekitfile.h"

using Err = CKvToolException;

namespace {

const std::size_t kStreamBuffer = CKvFileAccess::STREAM_BUFFER_SIZE;

char* allocate(std::size_t size) {
    char* data = static_cast<char*>(std::malloc(size));
    if (data == nullptr) {
        throw Err(__FILE__, __LINE__, errno, Err::SYS_MEMORY);
    }
    return data;
}

}  // namespace

// ---- Reading ------------------------------------------------------------------

CKvReadBlock::CKvReadBlock() : _data(nullptr), _capacity(0), _begin(nullptr), _end(nullptr) {}

CKvReadBlock::~CKvReadBlock() { std::free(_data); }

void CKvReadBlock::initialize(std::size_t capacity) {
    if (_data == nullptr || _capacity != capacity) {
        std::free(_data);
        _data = nullptr;
        _capacity = 0;
        _data = allocate(capacity);
        _capacity = capacity;
    }
    clear();
}

void CKvReadBlock::clear() {
    _begin = _data;
    _end = _data;
}

// A read of whole stream buffers goes straight into the block; only a
// smaller rest of room is read through the stream's own buffer.
std::size_t CKvReadBlock::fill(CKvFileAccess& file) {
    const std::size_t kept = size();
    if (_begin != _data && kept > 0) {
        std::memmove(_data, _begin, kept);
    }
    _begin = _data;
    _end = _data + kept;
    std::size_t room = _capacity - kept;
    if (room >= kStreamBuffer) {
        room -= room % kStreamBuffer;
    }
    if (room == 0) {
        return 0;
    }
    const unsigned int got = file.read(_end, 1, static_cast<int>(room));
    _end += got;
    return got;
}

// ---- Writing ------------------------------------------------------------------

CKvWriteBlock::CKvWriteBlock() : _data(nullptr), _blockSize(0), _used(0) {}

CKvWriteBlock::~CKvWriteBlock() { std::free(_data); }

void CKvWriteBlock::initialize(std::size_t blockSize, std::size_t lineSize) {
    if (_data == nullptr || _blockSize != blockSize) {
        std::free(_data);
        _data = nullptr;
        _blockSize = 0;
        _data = allocate(blockSize + lineSize);
        _blockSize = blockSize;
    }
    clear();
}

void CKvWriteBlock::clear() { _used = 0; }

// The block goes out whole and what lies beyond it moves to the front. It is
// taken from the block before the write, so that a failed write is not
// written again by a later flush.
void CKvWriteBlock::_writeBlock(CKvFileAccess& file) {
    const std::size_t rest = _used - _blockSize;
    _used = 0;
    file.write(_data, 1, static_cast<int>(_blockSize));
    std::memmove(_data, _data + _blockSize, rest);
    _used = rest;
}

void CKvWriteBlock::flush(CKvFileAccess& file) {
    const std::size_t length = _used;
    _used = 0;
    if (length > 0) {
        file.write(_data, 1, static_cast<int>(length));
    }
}
