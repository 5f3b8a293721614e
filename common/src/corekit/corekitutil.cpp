/*
 * Bounded helpers for NUL-terminated strings held in fixed-size buffers: copying and appending,
 * in-place edits, comparisons, splitting and joining paths on "/", and a local timestamp string.
 * Functions that write take the destination and its size in bytes, and they cut a result that does
 * not fit rather than write past the buffer. The path helpers zero the destination first, so a
 * false result still leaves a terminated string, possibly a partial one. Case-insensitive
 * comparison lowers heap copies, so the strings passed in are never changed.
 */
#include "corekitutil.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Returns the last "/" of the path, or null when it has none.
const char* lastSeparator(const char* path) {
    // Walks backward from the terminator, so "a/b/c" yields the second "/" and an empty path
    // yields null at once.
    for (const char* p = path + std::strlen(path); p != path;) {
        --p;
        if (CKvStringUtil::isDirSeparator(*p)) {
            return p;
        }
    }
    return nullptr;
}

// Zero-fills the destination of a path operation; false on a bad argument.
bool clearForPath(char* destination, int size, const char* path) {
    if (destination == nullptr || size < 0) {
        return false;
    }
    // Zero-filling first leaves an empty, terminated string even when the caller then gets false
    // back.
    std::memset(destination, 0, static_cast<size_t>(size));
    return path != nullptr;
}

// A lowered heap copy of the first count bytes of text; the caller frees it.
char* lowerCopy(const char* text, size_t count) {
    // A failed allocation returns null, which equalLowered counts as unequal.
    char* copy = static_cast<char*>(std::malloc(count + 1));
    if (copy != nullptr) {
        std::memcpy(copy, text, count);
        copy[count] = '\0';
        CKvStringUtil::toLowerCase(copy);
    }
    return copy;
}

bool equalLowered(const char* a, const char* b, size_t count) {
    char* lowA = lowerCopy(a, count);
    char* lowB = lowerCopy(b, count);
    bool equal = lowA != nullptr && lowB != nullptr && std::memcmp(lowA, lowB, count) == 0;
    std::free(lowA);
    std::free(lowB);
    return equal;
}

}  // namespace

char* CKvStringUtil::copy(char* destination, int size, const char* source) {
    // Returns null when there is no room or no source, though the buffer is still zeroed when size
    // is at least 1; a longer source is cut to size - 1 bytes, so "abcdef" into 4 bytes gives
    // "abc".
    if (destination == nullptr || size < 1) {
        return nullptr;
    }
    std::memset(destination, 0, static_cast<size_t>(size));
    if (source == nullptr) {
        return nullptr;
    }
    size_t n = std::strlen(source);
    size_t room = static_cast<size_t>(size) - 1;
    std::memcpy(destination, source, n < room ? n : room);
    return destination;
}

char* CKvStringUtil::append(char* destination, int size, const char* source) {
    if (destination == nullptr || source == nullptr || size < 1) {
        return nullptr;
    }
    // strnlen keeps the scan inside the buffer; a full destination comes back unchanged, and the
    // source is cut to the room left, so "ab" plus "cde" in 5 bytes gives "abcd".
    size_t used = strnlen(destination, static_cast<size_t>(size));
    size_t room = static_cast<size_t>(size) - 1;
    if (used >= room) {
        return destination;
    }
    size_t n = std::strlen(source);
    if (n > room - used) {
        n = room - used;
    }
    std::memcpy(destination + used, source, n);
    destination[used + n] = '\0';
    return destination;
}

char* CKvStringUtil::appendChar(char* destination, int size, char c) {
    if (destination == nullptr || size < 1) {
        return nullptr;
    }
    size_t used = strnlen(destination, static_cast<size_t>(size));
    // The character is dropped without notice unless both it and the terminator fit.
    if (used + 1 < static_cast<size_t>(size)) {
        destination[used] = c;
        destination[used + 1] = '\0';
    }
    return destination;
}

// Both edits jump from one occurrence to the next with strchr, since most
// texts hold none or few of the character.
char* CKvStringUtil::removeChar(char* text, char c) {
    if (text == nullptr) {
        return nullptr;
    }
    // Compaction starts at the first occurrence and copies later characters down over the removed
    // ones: "a,b,c" with ',' becomes "abc". A NUL c leaves the text as it is.
    char* out = c == '\0' ? nullptr : std::strchr(text, c);
    if (out == nullptr) {
        return text;
    }
    for (const char* in = out; *in != '\0'; ++in) {
        if (*in != c) {
            *out++ = *in;
        }
    }
    *out = '\0';
    return text;
}

char* CKvStringUtil::replaceChar(char* text, char from, char to) {
    if (text == nullptr) {
        return nullptr;
    }
    // A NUL from could only match the terminator, and from equal to to would change nothing, so
    // both return early.
    if (from == '\0' || from == to) {
        return text;
    }
    for (char* p = std::strchr(text, from); p != nullptr; p = std::strchr(p + 1, from)) {
        *p = to;
    }
    return text;
}

bool CKvStringUtil::substring(char* text, int begin, int end) {
    // Keeps the characters from begin up to but not including end, in place: "abcdef" with 1 and 4
    // becomes "bcd". It needs 0 <= begin < end <= length; otherwise the text is untouched and
    // false is returned.
    if (text == nullptr || text[0] == '\0' || begin < 0 || end < 0 || begin >= end) {
        return false;
    }
    size_t length = std::strlen(text);
    if (static_cast<size_t>(begin) >= length || static_cast<size_t>(end) > length) {
        return false;
    }
    size_t n = static_cast<size_t>(end - begin);
    std::memmove(text, text + begin, n);
    text[n] = '\0';
    return true;
}

bool CKvStringUtil::substring(char* text, int begin) {
    if (text == nullptr) {
        return false;
    }
    // begin must be below the length, so a begin at the very end fails instead of giving an empty
    // string.
    return substring(text, begin, static_cast<int>(std::strlen(text)));
}

char* CKvStringUtil::toLowerCase(char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    for (char* p = text; *p != '\0'; ++p) {
        // Only ASCII A to Z change; every other byte stays as it is.
        if (*p >= 'A' && *p <= 'Z') {
            *p = static_cast<char>(*p - 'A' + 'a');
        }
    }
    return text;
}

char* CKvStringUtil::trim(char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    // Blanks are only space and tab, so "  ab \t" becomes "ab"; a line feed is not a blank and
    // stops the trailing trim.
    size_t lead = 0;
    while (isBlank(text[lead])) {
        ++lead;
    }
    size_t length = std::strlen(text + lead);
    if (lead > 0) {
        // The terminator moves too, so length still measures the shifted text.
        std::memmove(text, text + lead, length + 1);
    }
    while (length > 0 && isBlank(text[length - 1])) {
        --length;
    }
    text[length] = '\0';
    return text;
}

bool CKvStringUtil::chkLinefeed(const char* text) {
    if (text == nullptr) {
        return true;
    }
    size_t length = std::strlen(text);
    // True means the text does not end in "\r\n": "x\r\n" gives false, while a lone "\n" or a null
    // text gives true.
    return !(length >= 2 && text[length - 2] == '\r' && text[length - 1] == '\n');
}

const char* CKvStringUtil::findChar(const char* text, char c) {
    if (text == nullptr) {
        return nullptr;
    }
    return std::strchr(text, c);
}

const char* CKvStringUtil::findString(const char* text, const char* search) {
    if (text == nullptr || search == nullptr) {
        return nullptr;
    }
    return std::strstr(text, search);
}

int CKvStringUtil::indexOf(const char* text, const char* search) {
    const char* found = findString(text, search);
    return found == nullptr ? -1 : static_cast<int>(found - text);
}

bool CKvStringUtil::isContain(const char* text, const char* search) { return findString(text, search) != nullptr; }

bool CKvStringUtil::isContainChar(const char* text, char c) { return findChar(text, c) != nullptr; }

bool CKvStringUtil::isEqual(const char* a, const char* b) {
    return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

bool CKvStringUtil::isEqual(const char* a, const char* b, int count) {
    if (a == nullptr || b == nullptr || count < 0) {
        return false;
    }
    size_t n = static_cast<size_t>(count);
    // Both strings need at least count characters before their terminator, so "ab" and "ab" with
    // count 3 are unequal; with count 0, any two non-null strings are equal.
    return strnlen(a, n) == n && strnlen(b, n) == n && std::memcmp(a, b, n) == 0;
}

bool CKvStringUtil::isEqualIgnoreCase(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) {
        return false;
    }
    size_t length = std::strlen(a);
    // Lengths are compared first, so only strings of equal length reach the lowered copies.
    return length == std::strlen(b) && equalLowered(a, b, length);
}

bool CKvStringUtil::isEqualIgnoreCase(const char* a, const char* b, int count) {
    if (a == nullptr || b == nullptr || count < 0) {
        return false;
    }
    size_t n = static_cast<size_t>(count);
    return strnlen(a, n) == n && strnlen(b, n) == n && equalLowered(a, b, n);
}

// Multibyte character sets are not in use: no byte leads a multibyte character.
bool CKvStringUtil::isMbLead(const char*, const char*) { return false; }

bool CKvStringUtil::isNumber(const char* text) {
    if (text == nullptr) {
        return false;
    }
    // An empty string has no non-digit and so counts as a number; signs and spaces do not.
    for (const char* p = text; *p != '\0'; ++p) {
        if (!isDigit(*p)) {
            return false;
        }
    }
    return true;
}

bool CKvStringUtil::isDirSeparator(char c) { return c == '/'; }

bool CKvStringUtil::toDirPath(char* destination, int size, const char* path) {
    if (!clearForPath(destination, size, path)) {
        return false;
    }
    // Keeps everything up to and including the last "/": "dir/sub/file" gives "dir/sub/", and a
    // path with no "/" gives an empty string and true.
    const char* separator = lastSeparator(path);
    if (separator == nullptr) {
        return true;
    }
    size_t n = static_cast<size_t>(separator - path) + 1;
    if (n < static_cast<size_t>(size)) {
        std::memcpy(destination, path, n);
        return true;
    }
    // When the directory part does not fit, a cut copy is left behind and false is returned.
    if (size > 0) {
        std::memcpy(destination, path, static_cast<size_t>(size) - 1);
    }
    return false;
}

bool CKvStringUtil::toFileName(char* destination, int size, const char* path) {
    if (!clearForPath(destination, size, path)) {
        return false;
    }
    const char* separator = lastSeparator(path);
    // The name follows the last "/", so "dir/" yields an empty name; the result is true only when
    // the whole name fits.
    const char* name = separator == nullptr ? path : separator + 1;
    size_t length = std::strlen(name);
    if (size > 0) {
        size_t room = static_cast<size_t>(size) - 1;
        std::memcpy(destination, name, length < room ? length : room);
    }
    return length < static_cast<size_t>(size);
}

bool CKvStringUtil::appendFileName(char* destination, int size, const char* directory, const char* fileName) {
    if (destination == nullptr || size < 0) {
        return false;
    }
    std::memset(destination, 0, static_cast<size_t>(size));
    if (directory == nullptr || fileName == nullptr) {
        return false;
    }
    size_t dirLength = std::strlen(directory);
    if (dirLength > 0) {
        copy(destination, size, directory);
        if (dirLength >= static_cast<size_t>(size)) {
            return false;
        }
        // A "/" is added only when the directory lacks one: "a" and "b" make "a/b", which needs
        // size 4. An empty directory yields the file name alone.
        if (!isDirSeparator(directory[dirLength - 1])) {
            if (dirLength + 1 >= static_cast<size_t>(size)) {
                return false;
            }
            appendChar(destination, size, '/');
        }
    }
    size_t used = std::strlen(destination);
    append(destination, size, fileName);
    // True only if the file name fitted entirely after what the directory part used.
    return used + std::strlen(fileName) < static_cast<size_t>(size);
}

char* CKvDateTimeUtil::getSysDateTimeString(char* buffer, int size) {
    if (buffer == nullptr || size < 1) {
        return buffer;
    }
    // Fourteen digits, year down to second in local time, fit in work; if localtime fails, the
    // buffer gets an empty string.
    char work[16] = {};
    std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    if (local != nullptr) {
        std::strftime(work, sizeof(work), "%Y%m%d%H%M%S", local);
    }
    CKvStringUtil::copy(buffer, size, work);
    return buffer;
}
