// Ending an output line that was built in a fixed buffer.
#ifndef KVLNSCANLINE_H
#define KVLNSCANLINE_H

#include <cstring>

// Puts the line feed after the text, or, when the text already fills the
// buffer (size - 1 characters), in place of its last character, so that a
// full line keeps exactly size - 1 bytes and still ends in a line feed.
inline void _EndLine(char* buffer, int size) {
    size_t length = std::strlen(buffer);
    if (length >= static_cast<size_t>(size) - 1) {
        buffer[length - 1] = '\n';
    } else {
        buffer[length] = '\n';
        buffer[length + 1] = '\0';
    }
}

#endif
