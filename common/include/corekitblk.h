// Reading and writing a file in large blocks: the trace reader, the CSV
// filter frame and the work CSV's writer take many small records, and one
// system call per block of them instead of stdio calls per record is what lets
// a run go at the speed of the machine. Both blocks hand whole multiples of
// the stream buffer to CKvFileAccess, which then passes them straight to the
// system without copying them through its own buffer; every failure is the
// file layer's own.
#ifndef COREKITBLK_H
#define COREKITBLK_H

#include <cstddef>

class CKvFileAccess;

// The bytes of a file not taken yet, from begin() to end(); fill() adds the
// next ones after them.
class CKvReadBlock {
public:
    CKvReadBlock();
    virtual ~CKvReadBlock();
    CKvReadBlock(const CKvReadBlock&) = delete;
    CKvReadBlock& operator=(const CKvReadBlock&) = delete;

    // Room for capacity bytes, allocated once (SYS_MEMORY when it cannot be);
    // the block is empty after.
    void initialize(std::size_t capacity);
    void clear();
    char* begin() const { return _begin; }
    char* end() const { return _end; }
    std::size_t size() const { return static_cast<std::size_t>(_end - _begin); }
    std::size_t capacity() const { return _capacity; }
    // The bytes up to position are taken; position lies within the block.
    void takeTo(char* position) { _begin = position; }
    // Moves the bytes not taken to the front and reads the next bytes of the
    // file after them, as many as fit. Returns how many were read: 0 at the
    // end of the file (or when the block is full). Pointers into the block
    // are no longer valid after it.
    std::size_t fill(CKvFileAccess& file);

private:
    char* _data;
    std::size_t _capacity;
    char* _begin;
    char* _end;
};

// Lines for a file gathered in a block and written a block at a time. A
// caller asks for room for one line, writes it there and commits it.
class CKvWriteBlock {
public:
    CKvWriteBlock();
    virtual ~CKvWriteBlock();
    CKvWriteBlock(const CKvWriteBlock&) = delete;
    CKvWriteBlock& operator=(const CKvWriteBlock&) = delete;

    // Room for blocks of this many bytes (a multiple of the stream buffer) and
    // a line of lineSize after them, allocated once; SYS_MEMORY when it cannot be.
    void initialize(std::size_t blockSize, std::size_t lineSize);
    // Forgets what was gathered, without writing it.
    void clear();
    // Where the next line goes: lineSize bytes of room.
    char* room() const { return _data + _used; }
    // The next length bytes at room() belong to the file; a full block is
    // written to it.
    void commit(std::size_t length, CKvFileAccess& file) {
        _used += length;
        if (_used >= _blockSize) {
            _writeBlock(file);
        }
    }
    // Writes what is gathered.
    void flush(CKvFileAccess& file);

private:
    void _writeBlock(CKvFileAccess& file);

    char* _data;
    std::size_t _blockSize;
    std::size_t _used;
};

#endif
