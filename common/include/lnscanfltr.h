// The frame of every CSV filter: it opens the input CSV and the output file,
// lets the concrete filter write its header, then reads the input line by
// line, splits each line at "," and writes the records that the concrete
// filter selects, in the form it gives them. It returns the records written.
#ifndef LNSCANFLTR_H
#define LNSCANFLTR_H

#include "corekitfile.h"

class CKvStringList;

class CKvAbsCSVFilter {
public:
    static const int LINE_SIZE = 1024;

    CKvAbsCSVFilter();
    virtual ~CKvAbsCSVFilter();
    CKvAbsCSVFilter(const CKvAbsCSVFilter&) = delete;
    CKvAbsCSVFilter& operator=(const CKvAbsCSVFilter&) = delete;

    int execute(const char* input, const char* output);

protected:
    // Writes what precedes the records; may read the input, which is rewound after.
    virtual void _writeHeader() = 0;
    // A quick look at the whole line before it is split: false only when no
    // record of this line could pass _filtering, so that the lines that cannot
    // match are not split at all. The line is the one the fields would come from.
    virtual bool _mayMatch(const char* line);
    // True when the record whose fields are given is to be written.
    virtual bool _filtering(CKvStringList* fields) = 0;
    // The complete output line of the record, line feed included.
    virtual void _format(char* buffer, int size, CKvStringList* fields) = 0;

    void _open();
    void _close(bool raise);
    int _writeData();

    CKvFileAccess _inputFile;
    CKvFileAccess _outputFile;

private:
    void _openAndWriteHeader();
    // Closes both files once every record is written; a failure to close the
    // output is raised from the frame.
    void _closeAfterRecords();
    bool _readLine(char* line);
    void _writeRecord(const char* line);
};

#endif
