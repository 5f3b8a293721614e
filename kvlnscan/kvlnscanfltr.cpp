#include "kvlnscanfltr.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "corekiterr.h"
#include "corekitfile.h"
#include "corekitutil.h"
#include "kvlnscanline.h"
#include "kvlnscanmsg.h"
#include "lnscanprof.h"

using Err = CKvToolException;

namespace {

const char kSettingsFile[] = "kvlnscan.ini";
const char kDefaultMode[] = "standard";
const char kColumnsKey[] = "columns";
const int kTextColumn = 10;  // the record text in the work CSV
const int kMaxColumn = CKvHostTraceFilter::MAX_COLUMN;
const int kMaxColumnDigits = 4;  // as many as "1024" has
const int kBufferSize = 1024;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

Err warning(long line, const char* message) { return Err(__FILE__, line, 0, Err::DEFAULT, nullptr, message); }

// An accepted column element: digits only (empty counts as 0), at most four
// of them, and a value of at most 1024.
bool isColumnElement(const char* element) {
    return CKvStringUtil::isNumber(element) && std::strlen(element) <= static_cast<size_t>(kMaxColumnDigits) &&
           std::atoi(element) <= kMaxColumn;
}

// The first field of a CSV line, as the record loop would split it.
void firstField(const char* line, char* field) {
    char work[kBufferSize];
    CKvStringUtil::copy(work, sizeof(work), line);
    CKvStringUtil::trim(work);
    CKvStringUtil::removeChar(work, '\n');
    char* comma = std::strchr(work, ',');
    if (comma != nullptr) {
        *comma = '\0';
    }
    CKvStringUtil::copy(field, kBufferSize, work);
}

bool readPiece(CKvFileAccess& file, char* line) {
    std::memset(line, 0, kBufferSize);
    return file.readln(line, kBufferSize - 1);
}

// Moves the input ahead to the start of its last line, so that the header
// need not read every record to learn the last one. Every line starts a new
// piece of readln, so reading on from there ends with the same piece as
// reading the whole file. The final byte is left out of the search, as it is
// the last line's own line feed when the file ends with one. When the tail
// cannot be read as expected, the input stays where it was.
void skipToLastLine(CKvFileAccess& file) {
    const long start = file.tell();
    const long long size = file.getOpenSize();
    char chunk[4096];
    for (long long end = size - 1; end > start;) {
        const long long begin =
            end - static_cast<long long>(sizeof(chunk)) > start ? end - static_cast<long long>(sizeof(chunk)) : start;
        const int length = static_cast<int>(end - begin);
        file.seek(static_cast<long>(begin), 0);
        if (file.read(chunk, 1, length) != static_cast<unsigned int>(length)) {
            break;
        }
        const void* feed = memrchr(chunk, '\n', static_cast<size_t>(length));
        if (feed != nullptr) {
            file.seek(static_cast<long>(begin + (static_cast<const char*>(feed) - chunk) + 1), 0);
            return;
        }
        end = begin;
    }
    file.seek(start, 0);
}

}  // namespace

CKvHostTraceFilter::CKvHostTraceFilter() : _options(nullptr), _outputForm(FORM_CSV), _columnSelected() { _clear(); }

CKvHostTraceFilter::~CKvHostTraceFilter() = default;

void CKvHostTraceFilter::initialize(const char* cmdDir, _OPTIONS* options) {
    if (cmdDir == nullptr || options == nullptr) {
        throw Err(__FILE__, __LINE__, 0, Err::PROC_ARGUMENT, nullptr, KVLNSCANMSG_2001EM.toMessage());
    }
    _clear();
    _options = options;
    char path[kBufferSize];
    if (!CKvStringUtil::appendFileName(path, sizeof(path), cmdDir, kSettingsFile)) {
        throw warning(__LINE__, KVLNSCANMSG_2002WM.toMessage());
    }
    bool optional = _isSpecified(OPTION_I) || _isSpecified(OPTION_T) || _isSpecified(OPTION_M) ||
                    _isSpecified(OPTION_D) || _isSpecified(OPTION_V);
    if (!optional) {
        CKvFileAccess probe;
        try {
            probe.initialize(path);
        } catch (CKvToolException&) {
            throw warning(__LINE__, KVLNSCANMSG_2002WM.toMessage());
        }
        // Without a settings file a plain run writes readable event lines.
        if (!probe._exists || probe._type != TYPE_FILE) {
            _outputForm = FORM_MSG;
            return;
        }
    }
    _setValidColumnList(path, _isSpecified(OPTION_M) ? _options[OPTION_M].value : nullptr);
}

void CKvHostTraceFilter::_clear() {
    _options = nullptr;
    _outputForm = FORM_CSV;
    _columns.clear();
    _columns.add(1);
    _columns.add(kTextColumn);
    _indexColumns();
}

void CKvHostTraceFilter::_setValidColumnList(const char* path, const char* mode) {
    CKvStringList values;
    const char* section = mode != nullptr ? mode : kDefaultMode;
    int rc = CKvProfileString::get(path, section, kColumnsKey, &values);
    bool taken = rc == CKvProfileString::FOUND && values.count() > 0;
    bool fallback = false;
    bool ownSection =
        mode != nullptr && CKvStringUtil::isEqual(mode, kDefaultMode, static_cast<int>(sizeof(kDefaultMode) - 1));
    if (!taken && mode != nullptr && !ownSection &&
        (rc == CKvProfileString::READ_BEFORE_SECTION || rc == CKvProfileString::NO_SECTION)) {
        rc = CKvProfileString::get(path, kDefaultMode, kColumnsKey, &values);
        taken = rc == CKvProfileString::FOUND && values.count() > 0;
        fallback = taken;
    }
    if (taken) {
        _takeColumns(&values);
        if (fallback) {
            throw warning(__LINE__, KVLNSCANMSG_2003WF.format(mode));
        }
        return;
    }
    if (mode == nullptr && rc == CKvProfileString::NO_FILE) {
        return;
    }
    switch (rc) {
    case CKvProfileString::NO_SECTION:
        throw warning(__LINE__, KVLNSCANMSG_2003WF.format(section));
    case CKvProfileString::NO_KEY:
        throw warning(__LINE__, KVLNSCANMSG_2004WF.format(kColumnsKey));
    case CKvProfileString::BAD_LINEFEED:
        throw warning(__LINE__, KVLNSCANMSG_2005WF.format("linefeed code"));
    default:
        throw warning(__LINE__, KVLNSCANMSG_2002WM.toMessage());
    }
}

// Elements that are not column numbers are skipped without a word.
void CKvHostTraceFilter::_takeColumns(CKvStringList* values) {
    _columns.clear();
    for (int v = 0; v < values->count(); ++v) {
        char value[kBufferSize];
        CKvStringUtil::copy(value, sizeof(value), values->get(v));
        CKvStringList elements;
        elements.addSplit(CKvStringUtil::trim(value), ',');
        for (int e = 0; e < elements.count(); ++e) {
            char* element = CKvStringUtil::trim(elements.get(e));
            if (isColumnElement(element)) {
                _columns.add(std::atoi(element));
            }
        }
    }
    _indexColumns();
}

bool CKvHostTraceFilter::_isValidColumn(int column) {
    return column >= 0 && column <= kMaxColumn && _columnSelected[column];
}

void CKvHostTraceFilter::_indexColumns() {
    std::memset(_columnSelected, 0, sizeof(_columnSelected));
    for (int i = 0; i < _columns.count(); ++i) {
        _columnSelected[std::atoi(_columns.get(i))] = true;
    }
}

void CKvHostTraceFilter::_getLocalName(char* name, unsigned size) {
    char host[kBufferSize] = {};
    if (gethostname(host, sizeof(host) - 1) != 0) {
        host[0] = '\0';
    }
    CKvStringUtil::copy(name, static_cast<int>(size), host);
}

void CKvHostTraceFilter::_writeHeader() {
    char from[kBufferSize] = {};
    char to[kBufferSize] = {};
    char host[kBufferSize] = {};
    _readTimeRange(from, to);
    if (!_isSpecified(OPTION_I) && !_isSpecified(OPTION_T)) {
        _getLocalName(host, sizeof(host));
    }
    // The line feed is added after formatting, so that a cut line keeps it.
    // Overlong fields are cut on purpose; only a failed format empties the line.
    char line[kBufferSize] = {};
    if (std::snprintf(line, sizeof(line) - 1, "from [%s] to [%s] %s (%s)", from, to, host, KVLNSCANMSG_VERSION) < 0) {
        line[0] = '\0';
    }
    size_t width = std::strlen(line);
    CKvStringUtil::appendChar(line, sizeof(line), '\n');
    _writeHeaderLine(line);
    std::memset(line, '-', width);
    line[width] = '\n';
    line[width + 1] = '\0';
    _writeHeaderLine(line);
}

// The first field of the input's second line and of its last line: the work
// CSV opens with an empty line, so its second line holds the first record.
// Lines are what readln gives, pieces of at most 1022 characters.
void CKvHostTraceFilter::_readTimeRange(char* from, char* to) {
    // Two buffers take turns, so the last line read is kept without a copy.
    char lines[2][kBufferSize];
    char* last = nullptr;
    try {
        for (int index = 0; readPiece(_inputFile, lines[index % 2]); ++index) {
            if (index == 1) {
                firstField(lines[1], from);
                skipToLastLine(_inputFile);
            }
            last = lines[index % 2];
        }
    } catch (CKvToolException& e) {
        const char* input = _isSpecified(OPTION_T) ? _options[OPTION_T].value : KVLNSCANMSG_LABEL_TEMPORARY;
        Err::raiseWith(__FILE__, __LINE__, e, KVLNSCANMSG_1002EF.format(input));
    }
    if (last != nullptr) {
        firstField(last, to);
    }
}

void CKvHostTraceFilter::_writeHeaderLine(const char* line) {
    try {
        _outputFile.writeln(line);
    } catch (CKvToolException& e) {
        Err::raiseWith(__FILE__, __LINE__, e, KVLNSCANMSG_1003EF.format(_outputFile.getPath()));
    }
}

// The text column is a piece of the line, and the separators around it are
// not digits, so a text that names the host makes a line that names it too.
bool CKvHostTraceFilter::_mayMatch(const char* line) { return _chkIPAddress(line) || _chkHostName(line); }

// A line that names the host holds its address or its name; an address
// that is not given names nothing.
int CKvHostTraceFilter::_getKeywords(const char* keywords[]) {
    int count = 0;
    if (_options == nullptr) {
        return count;  // not initialised: no keyword, every line is looked at
    }
    const char* address = _options[OPTION_A].value;
    if (address != nullptr && address[0] != '\0') {
        keywords[count++] = address;
    }
    if (_options[OPTION_H].value != nullptr) {
        keywords[count++] = _options[OPTION_H].value;
    }
    return count;
}

bool CKvHostTraceFilter::_filtering(CKvStringList* fields) {
    char* text = fields->get(kTextColumn - 1);
    if (fields->count() < kTextColumn || text == nullptr) {
        return false;
    }
    if (!_chkIPAddress(text) && !_chkHostName(text)) {
        return false;
    }
    return _outputForm != FORM_MSG || _getTraceDataType(text) != CKvTraceEvent::DATA_NONE;
}

// Every occurrence of the address counts, so that one embedded in a longer
// number (110.0.0.1 for 10.0.0.1) does not hide a real one later in the text.
bool CKvHostTraceFilter::_chkIPAddress(const char* text) {
    const char* address = _options[OPTION_A].value;
    if (address == nullptr || address[0] == '\0') {
        return false;
    }
    const size_t length = std::strlen(address);
    for (const char* found = std::strstr(text, address); found != nullptr; found = std::strstr(found + 1, address)) {
        bool digitBefore = found != text && isDigit(found[-1]);
        bool digitAfter = isDigit(found[length]);
        if (!digitBefore && !digitAfter) {
            return true;
        }
    }
    return false;
}

bool CKvHostTraceFilter::_chkHostName(const char* text) {
    return CKvStringUtil::isContain(text, _options[OPTION_H].value);
}

CKvHostTraceFilter::TraceDataType CKvHostTraceFilter::_getTraceDataType(char* text) {
    return CKvTraceEvent::kindOf(text);
}

// Every form appends within the buffer, so an empty text is all it needs.
void CKvHostTraceFilter::_format(char* buffer, int size, CKvStringList* fields) {
    if (size <= 0) {
        return;
    }
    buffer[0] = '\0';
    if (_outputForm == FORM_MSG) {
        _formatMSG(buffer, size, fields);
    } else {
        _formatCSV(buffer, size, fields);
    }
}

// Columns come in the order of the record, not of the settings.
void CKvHostTraceFilter::_formatCSV(char* buffer, int size, CKvStringList* fields) {
    bool first = true;
    for (int i = 0; i < fields->count(); ++i) {
        if (!_isValidColumn(i + 1)) {
            continue;
        }
        if (!first) {
            CKvStringUtil::appendChar(buffer, size, ',');
        }
        CKvStringUtil::append(buffer, size, fields->get(i));
        first = false;
    }
    CKvStringUtil::appendChar(buffer, size, ',');
    _EndLine(buffer, size);
}

// The piece is cut from a copy of the text, made in a buffer of the
// filter's own; only a text longer than any line of the input gets one from
// the heap.
void CKvHostTraceFilter::_formatMSG(char* buffer, int size, CKvStringList* fields) {
    CKvStringUtil::append(buffer, size, fields->get(0));
    CKvStringUtil::appendChar(buffer, size, ',');
    const char* field = fields->get(kTextColumn - 1);
    if (field == nullptr) {
        _EndLine(buffer, size);
        return;
    }
    size_t length = std::strlen(field);
    char line[kBufferSize];
    char* text = length < sizeof(line) ? line : static_cast<char*>(std::malloc(length + 1));
    if (text == nullptr) {
        throw Err(__FILE__, __LINE__, errno, Err::SYS_MEMORY, nullptr, KVLNSCANMSG_0005EM.toMessage());
    }
    std::memcpy(text, field, length + 1);
    char event[kBufferSize];
    event[0] = '\0';
    TraceDataType kind = _getTraceDataType(text);
    if (kind != CKvTraceEvent::DATA_NONE) {
        CKvTraceEvent::cutPiece(text, kind);
        CKvTraceEvent::formatEventText(event, sizeof(event), kind, text);
    }
    if (text != line) {
        std::free(text);
    }
    CKvStringUtil::append(buffer, size, event);
    CKvStringUtil::appendChar(buffer, size, ',');
    _EndLine(buffer, size);
}

bool CKvHostTraceFilter::_isSpecified(OptionRow row) const { return _options[row].specified; }
