// Conversion of host-monitor trace files into the work CSV, the text file that
// joins trace decoding to the host filter. Each conversion writes an empty
// line, then one line per text record:
//   date-time,word32,word08,word28,label,word48,0xword60,kind,textLength,text,
// Columns 5 and 10 are cleaned so that no line can hold an extra comma or line
// break, and a line is at most 1023 bytes, its line feed included.
#ifndef KVLNSCANTRC_H
#define KVLNSCANTRC_H

#include <cstddef>

#include "corekitblk.h"
#include "corekitfile.h"
#include "corekitsrch.h"
#include "corekittrc.h"

class CKvToolException;

class CKvTraceConverter : public CKvTraceReader {
public:
    // What the converted file is; it chooses the wording of failure messages.
    enum FileKind : int {
        KIND_INPUT = 0,   // a trace file named by the operator
        KIND_TRACE1 = 1,  // staged copy of trace file #1
        KIND_TRACE2 = 2,  // staged copy of trace file #2
        KIND_CSV = 3      // the work CSV itself
    };
    static const int LINE_SIZE = 1024;

    CKvTraceConverter();
    ~CKvTraceConverter() override;

    // Returns the number of record lines written, or -1 when the input is not
    // a readable regular file (the work CSV is then left untouched).
    int convertCSV(const int kind, const char* input, const char* output, bool append);

private:
    // What went wrong with the trace file, as a message tells the user.
    enum TraceFailure { NOT_A_TRACE, CANNOT_OPEN, CANNOT_READ };
    // The work CSV is written in blocks of this many bytes.
    static const int CSV_BLOCK_SIZE = 262144;

    bool _isReadableFile(const char* input, int kind);
    void _openTrace(const char* input, int kind);
    void _openCSV(const char* output, bool append);
    void _prepareWriting();
    void _closeCSV();
    void _closeAfterFailure();
    int _writeRecords(int kind);
    bool _readRecord(int kind);
    void _commitLine(size_t length);
    void _flushCSV();
    size_t _makeCSVRecord(char* buffer, const unsigned int size);
    size_t _appendCleanText(char* buffer, int size, size_t used);
    void _setTraceMessage(CKvToolException& e, int kind, TraceFailure otherwise);
    const char* _traceMessage(TraceFailure failure, int kind);

    CKvFileAccess _csvFile;
    CKvWriteBlock _csvBlock;
    // The characters that would break a column or a line: ",", "\n", "\r".
    CKvTextSearch _lineBreaking;
};

#endif
