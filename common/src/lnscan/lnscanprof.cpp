/*
 * Looks up a key in an INI-style profile. get opens the file, _readFile skips lines up to the
 * first section line whose name matches, and _readSection then collects the value of every line
 * with that key until the next section line or the end of the file. Lines starting with '#' are
 * skipped everywhere, and a later section of the same name is never read. The result code tells
 * how far reading got before a CKvToolException, so a caller can tell a missing key from a read
 * that broke off.
 */
#include "lnscanprof.h"

#include <cstring>

#include "corekiterr.h"
#include "corekitfile.h"
#include "corekitutil.h"
#include "lnscanlist.h"

namespace {

// Reads the next line into a cleared buffer; pieces of an overlong line come
// back as lines of their own.
bool nextLine(CKvFileAccess* file, char* line) {
    std::memset(line, 0, CKvProfileString::LINE_SIZE);
    // The buffer is zeroed and readln is given one byte less than its size, which leaves room for
    // a terminating zero.
    return file->readln(line, CKvProfileString::LINE_SIZE - 1);
}

// The section name of a section line into name (trimmed); false for other lines.
bool sectionName(const char* line, char* name, int size) {
    const char* open = std::strchr(line, '[');
    const char* close = std::strchr(line, ']');
    // The first '[' and the first ']' anywhere on the line are used; an empty "[]", or a ']'
    // before the '[', gives a difference under 2 and so no section.
    if (open == nullptr || close == nullptr || close - open < 2) {
        return false;
    }
    int length = static_cast<int>(close - open - 1);
    // A name too long for name is cut to size - 1 characters before trimming; "[ main ]" gives
    // "main".
    if (length >= size) {
        length = size - 1;
    }
    std::memcpy(name, open + 1, static_cast<size_t>(length));
    name[length] = '\0';
    CKvStringUtil::trim(name);
    return true;
}

// Adds the value of a key line whose key is the one wanted; true when it did.
bool takeValue(char* line, const char* key, CKvStringList* values) {
    char* equals = std::strchr(line, '=');
    if (equals == nullptr) {
        return false;
    }
    *equals = '\0';
    if (!CKvStringUtil::isEqual(CKvStringUtil::trim(line), key)) {
        return false;
    }
    char* value = equals + 1;
    CKvStringUtil::removeChar(value, '\n');
    values->add(CKvStringUtil::trim(value));
    return true;
}

}  // namespace

CKvProfileString::ResultCode CKvProfileString::get(const char* file, const char* section, const char* key,
                                                   CKvStringList* values) {
    if (file == nullptr || section == nullptr || key == nullptr || values == nullptr) {
        return BAD_ARGUMENT;
    }
    // The list is cleared first, so a failed open returns with an empty list, while values read
    // before a read failure stay in it.
    values->clear();
    CKvFileAccess profile;
    try {
        profile.initialize(file);
        if (!profile._exists || profile._type != TYPE_FILE) {
            return NO_FILE;
        }
        profile.open("r");
    } catch (CKvToolException&) {
        return NO_FILE;
    }
    ResultCode result = _readFile(&profile, section, key, values);
    profile.close(false);
    return result;
}

CKvProfileString::ResultCode CKvProfileString::get(const char* file, const char* section, const char* key, char* buffer,
                                                   int size) {
    if (buffer == nullptr || size < 0) {
        return BAD_ARGUMENT;
    }
    // The buffer is zeroed first, so for every result but FOUND it holds an empty string (when
    // size is above 0); only the first value of a key repeated in the section is copied.
    std::memset(buffer, 0, static_cast<size_t>(size));
    CKvStringList values;
    ResultCode result = get(file, section, key, &values);
    if (result == FOUND && values.get(0) != nullptr) {
        CKvStringUtil::copy(buffer, size, values.get(0));
    }
    return result;
}

CKvProfileString::ResultCode CKvProfileString::_readFile(CKvFileAccess* file, const char* section, const char* key,
                                                         CKvStringList* values) {
    char line[LINE_SIZE];
    bool sectionFound = false;
    bool keyFound = false;
    try {
        while (nextLine(file, line)) {
            if (!CKvStringUtil::chkLinefeed(line)) {
                return BAD_LINEFEED;
            }
            if (_isComment(line) || !_isSection(line, section)) {
                continue;
            }
            sectionFound = true;
            // _readSection goes on from the line after the section line, reading the same open
            // file.
            ResultCode result = _readSection(file, key, values);
            if (result == FOUND) {
                keyFound = true;
            } else if (result == READ_BEFORE_KEY || result == READ_AFTER_KEY || result == BAD_LINEFEED) {
                return result;
            }
            break;
        }
    } catch (CKvToolException&) {
        if (!sectionFound) {
            return READ_BEFORE_SECTION;
        }
    }
    if (!sectionFound) {
        return NO_SECTION;
    }
    return keyFound ? FOUND : NO_KEY;
}

CKvProfileString::ResultCode CKvProfileString::_readSection(CKvFileAccess* file, const char* key,
                                                            CKvStringList* values) {
    char line[LINE_SIZE];
    bool keyFound = false;
    try {
        while (nextLine(file, line)) {
            if (!CKvStringUtil::chkLinefeed(line)) {
                return BAD_LINEFEED;
            }
            if (_isComment(line)) {
                continue;
            }
            if (_isSection(line)) {
                break;
            }
            // takeValue comes first so every key line is tried; each matching line in the section
            // adds its value.
            keyFound = takeValue(line, key, values) || keyFound;
        }
    } catch (CKvToolException&) {
        return keyFound ? READ_AFTER_KEY : READ_BEFORE_KEY;
    }
    return keyFound ? FOUND : NO_KEY;
}

bool CKvProfileString::_isComment(const char* line) { return line != nullptr && line[0] == '#'; }

bool CKvProfileString::_isSection(const char* line) {
    char name[LINE_SIZE];
    return line != nullptr && !_isComment(line) && sectionName(line, name, sizeof(name));
}

bool CKvProfileString::_isSection(const char* line, const char* section) {
    char name[LINE_SIZE];
    return line != nullptr && !_isComment(line) && sectionName(line, name, sizeof(name)) &&
           CKvStringUtil::isEqual(name, section);
}
