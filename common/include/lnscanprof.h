// Reader of sectioned settings files:
//
//   # comment (only with "#" as the very first character)
//   [section]
//   key = value
//
// A key may occur several times in its section; every occurrence is a value.
// Only the first section of a name is read. The reader never raises: every
// outcome, failures of the file layer included, is a result code.
#ifndef LNSCANPROF_H
#define LNSCANPROF_H

class CKvFileAccess;
class CKvStringList;

class CKvProfileString {
public:
    enum ResultCode : int {
        FOUND = 0,                // the list holds every value of the key
        BAD_ARGUMENT = 1,         // a null argument, or a negative buffer size
        NO_FILE = 2,              // missing, not a regular file, or cannot be opened
        READ_BEFORE_SECTION = 3,  // reading failed before the section was found
        READ_BEFORE_KEY = 4,      // reading failed in the section before the key
        READ_AFTER_KEY = 5,       // reading failed after the key; values so far kept
        NO_SECTION = 6,           // the file has no such section
        NO_KEY = 7,               // the section holds no line with the key
        BAD_LINEFEED = 8          // a line ends in CR LF; reading stopped there
    };

    static const int LINE_SIZE = 1024;

    static ResultCode get(const char* file, const char* section, const char* key, CKvStringList* values);
    static ResultCode get(const char* file, const char* section, const char* key, char* buffer, int size);

private:
    static ResultCode _readFile(CKvFileAccess* file, const char* section, const char* key, CKvStringList* values);
    static ResultCode _readSection(CKvFileAccess* file, const char* key, CKvStringList* values);
    static bool _isComment(const char* line);
    static bool _isSection(const char* line);
    static bool _isSection(const char* line, const char* section);
};

#endif
