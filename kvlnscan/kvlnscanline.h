// Ending an output line that was built in a fixed buffer.
#ifndef KVLNSCANLINE_H
#define KVLNSCANLINE_H

#include <cstring>

// Puts the line feed after the text, or, when the text already fills the
// buffer (size - 1 characters), in place of its last character, so that a
// full line keeps exactly size - 1 bytes and still ends in a line feed.
// The text is the length characters at the start of the buffer.
inline void _EndLine(char* buffer, int size, size_t length) {
    if (length >= static_cast<size_t>(size) - 1) {
        buffer[length - 1] = '\n';
    } else {
        buffer[length] = '\n';
        buffer[length + 1] = '\0';
    }
}

inline void _EndLine(char* buffer, int size) { _EndLine(buffer, size, std::strlen(buffer)); }

#endif
