// Text for a terminal: control bytes and broken UTF-8 become visible escapes,
// everything printable stays as it is.
#include "lnscanterm.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TerminalTextTest, ControlBytesAreShownAsEscapes) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"web01(192.0.2.10) R&D <b> \\ ~", "web01(192.0.2.10) R&D <b> \\ ~"},
        {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
        {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
        {"a\nb\rc\td", "a\\x0ab\\x0dc\\x09d"},
        {std::string("nul\0!", 5), "nul\\x00!"},
        {"\x7f", "\\x7f"},
        // UTF-8 stays; the C1 controls written in it do not.
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\x9f", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\x9f"},
        {"\xc2\x9b[2J", "\\xc2\\x9b[2J"},
        {"\xc2\xa0", "\xc2\xa0"},
        // Bytes of no valid UTF-8: Latin-1, a cut sequence, an overlong form, a surrogate.
        {"caf\xe9", "caf\\xe9"},
        {"\x9b[2J", "\\x9b[2J"},
        {"\xe2\x82", "\\xe2\\x82"},
        {"\xc0\xaf", "\\xc0\\xaf"},
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CKvTerminalText::visible(c.text), c.shown) << c.shown;
    }
}

}  // namespace
