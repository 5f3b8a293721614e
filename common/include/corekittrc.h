// Reader of the host monitor's binary trace files: it checks a file's header
// and hands out its records one at a time, in file order. The format, and how
// a reader treats a file that the monitor is still writing, are described in
// docs/trace-format.md; the layout in code is corekittrcfmt.h.
#ifndef COREKITTRC_H
#define COREKITTRC_H

#include <cstdint>

#include "corekitfile.h"
#include "corekittrcfmt.h"

class CKvTraceReader {
public:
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
    // No current record: the header zeroed and no text.
    void _clearRecord();

    // Bytes consumed so far and the file size last seen; they let a damaged
    // text length be refused before anything is allocated for it.
    std::uint64_t _offset;
    long long _size;
    bool _live;
    // A live file ended inside a record: there are no more records.
    bool _cut;
};

#endif
