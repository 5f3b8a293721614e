// Conversion of host-monitor trace files into the work CSV, the text file that
// joins trace decoding to the host filter. Each conversion writes an empty
// line, then one line per text record:
//   date-time,word32,word08,word28,label,word48,0xword60,kind,textLength,text,
// Columns 5 and 10 are cleaned so that no line can hold an extra comma or line
// break, and a line is at most 1023 bytes, its line feed included.
#ifndef KVLNSCANTRC_H
#define KVLNSCANTRC_H

#include "corekitfile.h"
#include "corekittrc.h"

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
    int _writeRecords(int kind, const char* output);
    void _writeLine(const char* line, const char* output);
    char* _makeCSVRecord(char* buffer, const unsigned int size);
    size_t _appendCleanText(char* buffer, int size, size_t used);
    char* _getFileTypeErrMsg(char* buffer, int size, int kind);
    char* _getFileOpenErrMsg(char* buffer, int size, int kind);
    char* _getFileReadErrMsg(char* buffer, int size, int kind);
    char* _getFileWriteErrMsg(char* buffer, int size, int kind);
    char* _getFileCloseErrMsg(char* buffer, int size, int kind);

    CKvFileAccess _csvFile;
};

#endif
