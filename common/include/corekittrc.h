// Reader of the host monitor's binary trace files: it checks a file's header
// and hands out its records one at a time, in file order, parsed out of large
// blocks of the file. The format, and how a reader treats a file that the
// monitor is still writing, are described in docs/trace-format.md; the layout
// in code is corekittrcfmt.h.
#ifndef COREKITTRC_H
#define COREKITTRC_H

#include <cstddef>
#include <cstdint>

#include "corekitblk.h"
#include "corekitfile.h"
#include "corekittrcfmt.h"

class CKvTraceReader {
public:
    // The records are parsed out of blocks of this many bytes, read with one
    // call each; a record whose text area and trailer take more than
    // LARGE_TEXT bytes gets a buffer of its own.
    static const int BLOCK_SIZE = 393216;
    static const int LARGE_TEXT = 65536;

    CKvTraceReader();
    virtual ~CKvTraceReader();
    CKvTraceReader(const CKvTraceReader&) = delete;
    CKvTraceReader& operator=(const CKvTraceReader&) = delete;

    // A live trace is one the monitor may be writing while it is read (or
    // copied): its header may not be written yet, and its last record may be
    // cut short. Such a file holds the complete records before the cut, and
    // a file shorter than a header holds none, instead of being refused.
    void setLive(bool live);
    // Opens the file and checks its header; a null expected name skips that check.
    void initialize(const char* path, const char* component, const char* osName);
    // Reads the next record into _record and _text; false when there are no more.
    bool nextRecord();
    // The record the last nextRecord read: its header, with the date and time
    // in its timestamp, and its text, or null when it has none. Both stay as
    // they are until the next nextRecord or initialize.
    const TraceRecordHeader& getRecord() const { return _record; }
    const char* getText() const { return _text; }

protected:
    CKvFileAccess _file;
    TraceFileHeader _header;
    TraceRecordHeader _record;
    // The text in the block, or in a buffer of its own when it is larger.
    char* _text;

private:
    void _readHeader(const char* path, const char* component, const char* osName);
    bool _readRecordHeader();
    bool _readText();
    char* _readLargeText(std::uint64_t length);
    char* _take(std::size_t length);
    bool _isInFile(std::uint64_t length);
    bool _endAtCut(long line);
    std::size_t _fill();
    unsigned int _read(char* buffer, int size);
    void _freeText();
    // No current record: the header zeroed and no text.
    void _clearRecord();

    CKvReadBlock _block;
    // A text too large for the block, owned until the next record is read.
    char* _largeText;
    // Bytes consumed so far and the file size last seen; they let a damaged
    // text length be refused before anything is allocated for it.
    std::uint64_t _offset;
    long long _size;
    bool _live;
    // A live file ended inside a record: there are no more records.
    bool _cut;
};

#endif
