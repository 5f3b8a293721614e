// Text from outside on its way to a terminal. Every control byte, and every
// byte that is no part of valid UTF-8, is shown as a visible escape ("\x1b"),
// so that no input can move the cursor, clear the screen, set a window title
// or ring the bell; printable text, UTF-8 included, stays as it is. The C1
// controls written as UTF-8 (U+0080 to U+009F) are escaped byte by byte too,
// since some terminals obey them.
#ifndef LNSCANTERM_H
#define LNSCANTERM_H

#include <string>
#include <string_view>

class CKvTerminalText {
public:
    static std::string visible(std::string_view text);
};

#endif
