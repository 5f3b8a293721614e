#include "lnscanfltr.h"

#include <cerrno>
#include <cstring>

#include "corekiterr.h"
#include "corekitsig.h"
#include "corekitutil.h"
#include "lnscanlist.h"

using Err = CKvToolException;

CKvAbsCSVFilter::CKvAbsCSVFilter() = default;

CKvAbsCSVFilter::~CKvAbsCSVFilter() { _close(false); }

int CKvAbsCSVFilter::execute(const char* input, const char* output) {
    try {
        _inputFile.initialize(input);
        _outputFile.initialize(output);
    } catch (CKvToolException& e) {
        throw Err(__FILE__, __LINE__, e);
    }
    try {
        _openAndWriteHeader();
        int count = _writeData();
        _closeAfterRecords();
        return count;
    } catch (CKvToolException&) {
        _close(false);
        throw;
    }
}

void CKvAbsCSVFilter::_closeAfterRecords() {
    try {
        _close(true);
    } catch (CKvToolException& e) {
        throw Err(__FILE__, __LINE__, e);
    }
}

// Opens both files, writes the header and rewinds the input for the records.
void CKvAbsCSVFilter::_openAndWriteHeader() {
    try {
        _open();
    } catch (CKvToolException& e) {
        throw Err(__FILE__, __LINE__, e);
    }
    _writeHeader();
    try {
        _inputFile.seek(0, 0);
    } catch (CKvToolException& e) {
        Err::raiseAs(__FILE__, __LINE__, e, Err::FILE_SEEK);
    }
}

void CKvAbsCSVFilter::_open() {
    _inputFile.open("r");
    _outputFile.open("w");
}

void CKvAbsCSVFilter::_close(bool raise) {
    try {
        _outputFile.close(raise);
    } catch (CKvToolException&) {
        _inputFile.close(false);
        throw;
    }
    _inputFile.close(false);
}

int CKvAbsCSVFilter::_writeData() {
    CKvStringList fields;
    char line[LINE_SIZE];
    char output[LINE_SIZE];
    int count = 0;
    while (_readLine(line)) {
        CKvInterruption::check();
        if (!CKvStringUtil::chkLinefeed(line)) {
            throw Err(__FILE__, __LINE__, 0, Err::FILE_LF, _inputFile.getPath(), nullptr);
        }
        CKvStringUtil::trim(line);
        CKvStringUtil::removeChar(line, '\n');
        if (!_mayMatch(line)) {
            continue;
        }
        fields.clear();
        // A field the list had no memory for would drop the record or shift
        // its columns without a word: the run fails instead.
        if (!fields.addSplit(line, ',')) {
            throw Err(__FILE__, __LINE__, ENOMEM, Err::SYS_MEMORY, _inputFile.getPath(), nullptr);
        }
        if (_filtering(&fields)) {
            std::memset(output, 0, sizeof(output));
            _format(output, sizeof(output), &fields);
            _writeRecord(output);
            ++count;
        }
    }
    return count;
}

bool CKvAbsCSVFilter::_mayMatch(const char*) { return true; }

// Reads at most 1022 characters, so a longer line comes in pieces.
bool CKvAbsCSVFilter::_readLine(char* line) {
    line[0] = '\0';
    try {
        return _inputFile.readln(line, LINE_SIZE - 1);
    } catch (CKvToolException& e) {
        Err::raiseAs(__FILE__, __LINE__, e, Err::FILE_READ);
    }
}

void CKvAbsCSVFilter::_writeRecord(const char* line) {
    try {
        _outputFile.writeln(line);
    } catch (CKvToolException& e) {
        Err::raiseAs(__FILE__, __LINE__, e, Err::FILE_WRITE);
    }
}
