// Bounded operations on NUL-terminated byte strings held in caller-owned
// buffers. Every writer takes the buffer's capacity (terminator included),
// never writes past it and silently cuts what does not fit to capacity - 1
// characters. The only directory separator is "/".
#ifndef COREKITUTIL_H
#define COREKITUTIL_H

class CKvStringUtil {
public:
    static char* copy(char* destination, int size, const char* source);
    static char* append(char* destination, int size, const char* source);
    static char* appendChar(char* destination, int size, char c);

    static char* removeChar(char* text, char c);
    static char* replaceChar(char* text, char from, char to);
    static bool substring(char* text, int begin, int end);
    static bool substring(char* text, int begin);
    static char* toLowerCase(char* text);
    static char* trim(char* text);

    static bool chkLinefeed(const char* text);
    static const char* findChar(const char* text, char c);
    static const char* findString(const char* text, const char* search);
    static int indexOf(const char* text, const char* search);
    static bool isContain(const char* text, const char* search);
    static bool isContainChar(const char* text, char c);
    static bool isEqual(const char* a, const char* b);
    static bool isEqual(const char* a, const char* b, int count);
    static bool isEqualIgnoreCase(const char* a, const char* b);
    static bool isEqualIgnoreCase(const char* a, const char* b, int count);
    static bool isMbLead(const char* text, const char* position);
    static bool isNumber(const char* text);
    static bool isDirSeparator(char c);

    static bool toDirPath(char* destination, int size, const char* path);
    static bool toFileName(char* destination, int size, const char* path);
    static bool appendFileName(char* destination, int size, const char* directory, const char* fileName);
};

class CKvDateTimeUtil {
public:
    // The current local time as the 14 digits "%Y%m%d%H%M%S", cut to size - 1.
    static char* getSysDateTimeString(char* buffer, int size);
};

#endif
