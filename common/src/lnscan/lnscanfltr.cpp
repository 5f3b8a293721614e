#include "lnscanfltr.h"

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "corekiterr.h"
#include "corekitsig.h"
#include "corekitutil.h"
#include "lnscanlist.h"

using Err = CKvToolException;

namespace {

// A line is taken as a 1023-byte read of one line gives it: in pieces of at
// most this many characters, its line feed included, each a line of its own.
const std::ptrdiff_t kPiece = CKvAbsCSVFilter::LINE_SIZE - 2;
// Whole stream buffers read at a time, and room for a piece kept from the
// block before.
const size_t kInputBlockSize = 2 * CKvFileAccess::STREAM_BUFFER_SIZE + 2 * CKvAbsCSVFilter::LINE_SIZE;
const char kCarriageReturn[] = "\r";

// The start of the piece that holds position, or that would begin there
// when it is the end of the block; begin is the start of a piece.
char* pieceStart(char* begin, char* position) {
    const void* feed = memrchr(begin, '\n', static_cast<size_t>(position - begin));
    char* lineStart = feed != nullptr ? begin + (static_cast<const char*>(feed) - begin) + 1 : begin;
    return lineStart + (position - lineStart) / kPiece * kPiece;
}

// The end of the piece that starts at start; null when the block ends first.
char* pieceEnd(char* start, char* end) {
    const std::ptrdiff_t left = end - start;
    const void* feed = std::memchr(start, '\n', static_cast<size_t>(left < kPiece ? left : kPiece));
    if (feed != nullptr) {
        return start + (static_cast<const char*>(feed) - start) + 1;
    }
    return left >= kPiece ? start + kPiece : nullptr;
}

}  // namespace

CKvAbsCSVFilter::CKvAbsCSVFilter() : _everyLine(true), _atEnd(false) {}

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
    _prepareInput();
    CKvStringList fields;
    char line[LINE_SIZE];
    char output[LINE_SIZE];
    int count = 0;
    while (_nextLine(line)) {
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
            output[0] = '\0';
            _format(output, sizeof(output), &fields);
            _writeRecord(output);
            ++count;
        }
    }
    return count;
}

bool CKvAbsCSVFilter::_mayMatch(const char*) { return true; }

int CKvAbsCSVFilter::_getKeywords(const char*[]) { return 0; }

// The search looks for the filter's keywords and for the carriage return
// that the line-ending check must see, wherever it stands.
void CKvAbsCSVFilter::_prepareInput() {
    const char* keywords[MAX_KEYWORDS] = {};
    const int count = _getKeywords(keywords);
    _everyLine = count <= 0 || count > MAX_KEYWORDS;
    _search.clear();
    for (int k = 0; !_everyLine && k < count; ++k) {
        _search.add(keywords[k]);
    }
    _search.add(kCarriageReturn);
    try {
        _input.initialize(kInputBlockSize);
    } catch (CKvToolException& e) {
        throw Err(__FILE__, __LINE__, e);
    }
    _atEnd = false;
}

// The next piece of the input that may matter, NUL-terminated in line; false
// at the end of the input.
bool CKvAbsCSVFilter::_nextLine(char* line) {
    char* start = nullptr;
    char* stop = nullptr;
    if (!_findPiece(&start, &stop)) {
        return false;
    }
    const size_t length = static_cast<size_t>(stop - start);
    std::memcpy(line, start, length);
    line[length] = '\0';
    _input.takeTo(stop);
    return true;
}

// The first piece from the start of the block on that holds a keyword or a
// carriage return, from start to stop. The pieces before it hold none, and
// are passed over; a piece that the block holds only in part is kept for the
// next fill, so that a keyword across the end of the block is not missed.
bool CKvAbsCSVFilter::_findPiece(char** start, char** stop) {
    for (;;) {
        CKvInterruption::check();
        char* begin = _input.begin();
        char* end = _input.end();
        char* found = _everyLine ? begin : const_cast<char*>(_search.find(begin, end));
        if (found < end) {
            char* first = pieceStart(begin, found);
            char* last = pieceEnd(first, end);
            if (last != nullptr || _atEnd) {
                *start = first;
                *stop = last != nullptr ? last : end;
                return true;
            }
            _input.takeTo(first);
        } else if (_atEnd) {
            return false;
        } else {
            _input.takeTo(pieceStart(begin, end));
        }
        _atEnd = _fillInput() == 0;
    }
}

size_t CKvAbsCSVFilter::_fillInput() {
    try {
        return _input.fill(_inputFile);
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
