// Reader of the host monitor's binary trace files.
//
// A trace file is a 36-byte file header followed by records laid back to back.
// A record is a 64-byte header and, when its text length L is not 0, a text
// area of L bytes padded with NULs to a multiple of 4, then a 4-byte trailer
// that begins with "END". The records end at the first header whose marker is
// 0 or at the end of the file. Every integer is big-endian and is decoded byte
// by byte, so the reader gives the same values on hosts of either byte order.
#ifndef COREKITTRC_H
#define COREKITTRC_H

#include <cstdint>

#include "corekitfile.h"

// The file header as stored; nothing in it is an integer.
struct TraceFileHeader {
    char magic[2];           // "TR"
    char reserved[10];       // not read
    char componentName[16];  // writing component, compared on its leading bytes
    char osName[8];          // operating system, compared on its leading bytes
};

struct TraceTimestamp {
    std::uint16_t year;
    std::uint16_t month;
    std::uint16_t unused;
    std::uint16_t day;
    std::uint16_t hour;
    std::uint16_t minute;
    std::uint16_t second;
    std::uint16_t millisecond;
};

// A record header with its integers decoded to host values.
struct TraceRecordHeader {
    std::uint32_t marker;  // 0 ends the records
    std::uint32_t reserved04;
    std::uint32_t word08;
    TraceTimestamp timestamp;
    std::uint32_t word28;
    std::uint32_t word32;
    char label[12];  // NUL-terminated only when shorter than 12
    std::uint32_t word48;
    std::uint32_t kind;
    std::uint32_t textLength;
    std::uint32_t word60;
};

class CKvTraceReader {
public:
    static const int FILE_HEADER_SIZE = 36;
    static const int RECORD_HEADER_SIZE = 64;
    static const std::uint32_t KIND_TEXT = 2;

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

protected:
    CKvFileAccess _file;
    TraceFileHeader _header;
    TraceRecordHeader _record;
    char* _text;

private:
    void _readHeader(const char* path, const char* component, const char* osName);
    bool _readRecordHeader();
    bool _readText();
    bool _isInFile(std::uint64_t length);
    bool _endAtCut(long line);
    unsigned int _read(void* buffer, int size, int count);
    void _freeText();

    // Bytes consumed so far and the file size last seen; they let a damaged
    // text length be refused before anything is allocated for it.
    std::uint64_t _offset;
    long long _size;
    bool _live;
    // A live file ended inside a record: there are no more records.
    bool _cut;
};

#endif
