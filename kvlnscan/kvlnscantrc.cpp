#include "kvlnscantrc.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "corekiterr.h"
#include "corekitsig.h"
#include "corekitutil.h"
#include "kvlnscancol.h"
#include "kvlnscanline.h"
#include "kvlnscanmsg.h"

using Err = CKvToolException;

namespace {

const char* const kComponent = TraceFormat::MONITOR_COMPONENT;
const char* const kOperatingSystem = TraceFormat::MONITOR_OS_NAME;

// The blanks and tabs at the end of the text from start to end, not counting
// the carriage returns among them, which cleaning drops anyway.
size_t trailingBlanks(const char* start, const char* end) {
    size_t blanks = 0;
    while (end != start && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r')) {
        --end;
        blanks += *end != '\r' ? 1 : 0;
    }
    return blanks;
}

}  // namespace

CKvTraceConverter::CKvTraceConverter() = default;

CKvTraceConverter::~CKvTraceConverter() = default;

int CKvTraceConverter::convertCSV(const int kind, const char* input, const char* output, bool append) {
    if (!_isReadableFile(input, kind)) {
        return -1;
    }
    // The staged copies were taken while the monitor may have been writing:
    // a cut end is where it had got to. A file the operator named is read
    // as it stands, and a cut end is damage.
    setLive(kind == KIND_TRACE1 || kind == KIND_TRACE2);
    _openTrace(input, kind);
    _openCSV(output, append);
    try {
        return _writeRecords(kind);
    } catch (CKvToolException&) {
        _closeAfterFailure();  // a failed conversion never leaves the work CSV open
        throw;
    }
}

// A path that cannot even be examined (empty, too long) fails as one that
// cannot be opened; a missing or unreadable file, or one that is not a
// regular file, is no failure here.
bool CKvTraceConverter::_isReadableFile(const char* input, int kind) {
    CKvFileAccess probe;
    try {
        probe.initialize(input);
    } catch (CKvToolException&) {
        throw Err(__FILE__, __LINE__, 0, Err::FILE_PATH, input, _traceMessage(CANNOT_OPEN, kind));
    }
    return probe._exists && probe._type == TYPE_FILE;
}

void CKvTraceConverter::_openTrace(const char* input, int kind) {
    try {
        initialize(input, kComponent, kOperatingSystem);
    } catch (CKvToolException& e) {
        _setTraceMessage(e, kind, CANNOT_OPEN);
        throw;
    }
}

// Failures of the work CSV itself all name it "temporary file".
void CKvTraceConverter::_openCSV(const char* output, bool append) {
    try {
        _csvFile.initialize(output);
        _csvFile.open(append ? "a" : "w");
    } catch (CKvToolException& e) {
        Err::raiseWith(__FILE__, __LINE__, e, KVLNSCANMSG_1001EF.format(KVLNSCANMSG_LABEL_TEMPORARY));
    }
}

// The lines are made in place in the block that is written to the work CSV.
int CKvTraceConverter::_writeRecords(int kind) {
    _prepareWriting();
    *_csvBlock.room() = '\n';
    _commitLine(1);
    int count = 0;
    while (_readRecord(kind)) {
        if (_record.kind == TraceFormat::KIND_TEXT) {
            _commitLine(_makeCSVRecord(_csvBlock.room(), LINE_SIZE));
            ++count;
        }
    }
    _flushCSV();
    _closeCSV();
    return count;
}

// The characters that cleaning changes are searched for; the block of lines
// is made once for the converter.
void CKvTraceConverter::_prepareWriting() {
    _lineBreaking.clear();
    for (const char* special : {",", "\n", "\r"}) {
        _lineBreaking.add(special);
    }
    try {
        _csvBlock.initialize(CSV_BLOCK_SIZE, LINE_SIZE);
    } catch (CKvToolException& e) {
        Err::raiseWith(__FILE__, __LINE__, e, KVLNSCANMSG_0005EM.toMessage());
    }
}

void CKvTraceConverter::_closeCSV() {
    try {
        _csvFile.close(true);
    } catch (CKvToolException& e) {
        Err::raiseWith(__FILE__, __LINE__, e, KVLNSCANMSG_1006EF.format(KVLNSCANMSG_LABEL_TEMPORARY));
    }
}

// The lines made before the failure stay in the work CSV, as far as they
// can be written; nothing more is reported.
void CKvTraceConverter::_closeAfterFailure() {
    try {
        _csvBlock.flush(_csvFile);
    } catch (CKvToolException&) {
    }
    _csvFile.close(false);
}

// The next record, or false at the end of the records.
bool CKvTraceConverter::_readRecord(int kind) {
    CKvInterruption::check();
    try {
        return nextRecord();
    } catch (CKvToolException& e) {
        _setTraceMessage(e, kind, CANNOT_READ);
        throw;
    }
}

void CKvTraceConverter::_commitLine(size_t length) {
    try {
        _csvBlock.commit(length, _csvFile);
    } catch (CKvToolException& e) {
        Err::raiseWith(__FILE__, __LINE__, e, KVLNSCANMSG_1003EF.format(KVLNSCANMSG_LABEL_TEMPORARY));
    }
}

void CKvTraceConverter::_flushCSV() {
    try {
        _csvBlock.flush(_csvFile);
    } catch (CKvToolException& e) {
        Err::raiseWith(__FILE__, __LINE__, e, KVLNSCANMSG_1003EF.format(KVLNSCANMSG_LABEL_TEMPORARY));
    }
}

// The columns are written straight into the line when it has room for all
// of them, which is always the case for the converter's own lines. Returns
// the length of the line, its line feed included.
size_t CKvTraceConverter::_makeCSVRecord(char* buffer, const unsigned int size) {
    if (size == 0) {
        return 0;
    }
    buffer[0] = '\0';
    if (size < 2) {
        return 0;
    }
    const int capacity = static_cast<int>(size);
    size_t length = 0;
    if (size >= CKvTraceColumns::FIXED_SIZE) {
        length = static_cast<size_t>(CKvTraceColumns::renderFixed(buffer, _record) - buffer);
    } else {
        char columns[CKvTraceColumns::FIXED_SIZE];
        CKvTraceColumns::renderFixed(columns, _record);
        CKvStringUtil::append(buffer, capacity, columns);
        length = std::strlen(buffer);
    }
    if (length < size - 1 && _record.kind == TraceFormat::KIND_TEXT && _text != nullptr) {
        length = _appendCleanText(buffer, capacity, length);
    }
    if (length < size - 1) {
        buffer[length++] = ',';
        buffer[length] = '\0';
    }
    _EndLine(buffer, capacity, length);
    return length >= size - 1 ? length : length + 1;
}

// Appends the record text as column 10, within the buffer: every "," and line
// feed shown as ".", every carriage return dropped, blanks and tabs trimmed at
// both ends. One pass does what copying, cleaning, trimming and appending
// would do in turn, without a copy of the text: the stretches between the
// characters to clean are found by the search and copied whole, and the
// blanks to trim at the end are counted on the text itself, since a long
// text is cut before its end. The buffer holds used characters; returns how
// many it holds after.
size_t CKvTraceConverter::_appendCleanText(char* buffer, int size, size_t used) {
    const size_t room = static_cast<size_t>(size) - 1 - used;
    char* out = buffer + used;
    const char* start = _text;
    while (*start == ' ' || *start == '\t' || *start == '\r') {
        ++start;
    }
    const char* const end = start + std::strlen(start);
    size_t length = 0;  // of the cleaned text, whether it fits or not
    for (const char* in = start;;) {
        const char* special = _lineBreaking.find(in, end);
        const size_t stretch = static_cast<size_t>(special - in);
        if (length < room) {
            std::memcpy(out + length, in, std::min(stretch, room - length));
        }
        length += stretch;
        if (special == end) {
            break;
        }
        if (*special != '\r') {
            if (length < room) {
                out[length] = '.';
            }
            ++length;
        }
        in = special + 1;
    }
    const size_t kept = std::min(length - trailingBlanks(start, end), room);
    out[kept] = '\0';
    return used + kept;
}

// What a failure to read a trace file tells the user. The error type says
// what went wrong: the file is no trace of the monitor (its header or a
// trailer is wrong), or it cannot be read; any other failure is the one that
// the step expects. Running out of memory says so whatever the file.
void CKvTraceConverter::_setTraceMessage(CKvToolException& e, int kind, TraceFailure otherwise) {
    switch (e.getType()) {
    case Err::SYS_MEMORY:
        e.setMessage(KVLNSCANMSG_0005EM.toMessage());
        return;
    case Err::FILE_TYPE:
    case Err::FILE_ETC:
        e.setMessage(_traceMessage(NOT_A_TRACE, kind));
        return;
    case Err::FILE_READ:
        e.setMessage(_traceMessage(CANNOT_READ, kind));
        return;
    default:
        e.setMessage(_traceMessage(otherwise, kind));
        return;
    }
}

// The kind of file decides how the message names it:
//
//                    no trace of the monitor   cannot be opened          cannot be read
//   operator's (-i)  open error. [path]        open error. [path]        read error. [path]
//   staged copy      invalid history.          open error. [temporary]   read error. [temporary]
//   the work CSV     unexpected error.         open error. [temporary]   unexpected error.
//
// The path is that of the file the reader was last given.
const char* CKvTraceConverter::_traceMessage(TraceFailure failure, int kind) {
    const bool operators = kind == KIND_INPUT;
    const bool copy = kind == KIND_TRACE1 || kind == KIND_TRACE2;
    const char* name = operators ? _file.getPath() : KVLNSCANMSG_LABEL_TEMPORARY;
    switch (failure) {
    case NOT_A_TRACE:
        if (copy) {
            return KVLNSCANMSG_0008EF.format(KVLNSCANMSG_LABEL_HISTORY);
        }
        return operators ? KVLNSCANMSG_1001EF.format(name) : KVLNSCANMSG_9999EM.toMessage();
    case CANNOT_OPEN:
        return operators || copy || kind == KIND_CSV ? KVLNSCANMSG_1001EF.format(name) : KVLNSCANMSG_9999EM.toMessage();
    case CANNOT_READ:
        return operators || copy ? KVLNSCANMSG_1002EF.format(name) : KVLNSCANMSG_9999EM.toMessage();
    }
    return KVLNSCANMSG_9999EM.toMessage();
}
