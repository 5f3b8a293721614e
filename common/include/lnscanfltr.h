// The frame of every CSV filter: it opens the input CSV and the output file,
// lets the concrete filter write its header, then reads the input line by
// line, splits each line at "," and writes the records that the concrete
// filter selects, in the form it gives them. It returns the records written.
// The input is read in large blocks, and only the lines that hold one of the
// concrete filter's keywords (or a carriage return) are taken out of them:
// the others could not be selected, and are passed over with one search.
#ifndef LNSCANFLTR_H
#define LNSCANFLTR_H

#include <cstddef>

#include "corekitblk.h"
#include "corekitfile.h"
#include "corekitsrch.h"

class CKvStringList;

class CKvAbsCSVFilter {
public:
    static const int LINE_SIZE = 1024;
    static const int MAX_KEYWORDS = CKvTextSearch::MAX_KEYWORDS - 1;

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
    // The texts of which a line must hold at least one for _mayMatch to
    // accept it, at most MAX_KEYWORDS of them, and how many there are. None
    // (the default) when any line may match; an empty one makes every line a
    // candidate too. They must stay valid while the records are written.
    virtual int _getKeywords(const char* keywords[]);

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
    void _prepareInput();
    bool _nextLine(char* line);
    bool _findPiece(char** start, char** stop);
    std::size_t _fillInput();
    void _writeRecord(const char* line);

    CKvReadBlock _input;
    CKvTextSearch _search;
    // The filter named no keyword: every line is taken out.
    bool _everyLine;
    // The block holds the rest of the input.
    bool _atEnd;
};

#endif
