/*
 * Makes text safe to print on a terminal: printable ASCII and valid UTF-8 pass through, and every
 * other byte becomes \xHH with lowercase hex digits.
 */
#include "lnscanterm.h"

namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence that starts text[at] (a byte of
// 0x80 or more), or 0 when it starts none: no overlong form, no surrogate,
// nothing beyond U+10FFFF.
std::size_t sequenceLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    // Lead bytes 0x80 to 0xC1, lead bytes above 0xF4, or too few bytes left in the text give 0.
    if (length == 0 || lead > 0xF4 || text.size() - at < length) {
        return 0;
    }
    // The mask keeps the lead byte's payload bits; E2 82 AC gives 0x2, then 0x82, then 0x20AC, so
    // 3 bytes.
    unsigned long code = lead & (0xFFu >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[at + i]);
        if (!isContinuation(c)) {
            return 0;
        }
        code = (code << 6) | (c & 0x3Fu);
    }
    const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
        return 0;
    }
    // C1 controls U+0080 to U+009F are escaped: C2 85 prints as \xc2\x85, with the lead byte
    // escaped here and the continuation byte on the next step.
    return code <= 0x9F ? 0 : length;
}

void appendEscape(std::string& text, unsigned char c) {
    static const char kDigits[] = "0123456789abcdef";
    text += "\\x";
    text += kDigits[c >> 4];
    text += kDigits[c & 0x0F];
}

}  // namespace

std::string CKvTerminalText::visible(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c >= 0x20 && c < 0x7F) {
            shown += static_cast<char>(c);
            ++at;
            continue;
        }
        const std::size_t length = c >= 0x80 ? sequenceLength(text, at) : 0;
        if (length == 0) {
            appendEscape(shown, c);
            ++at;
        } else {
            shown.append(text.substr(at, length));
            at += length;
        }
    }
    return shown;
}
