#include "kvlnscancol.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// "00" to "99", two characters each: the digits go out two at a time.
struct DigitPairs {
    char text[200];
    constexpr DigitPairs() : text() {
        for (std::size_t i = 0; i < 100; ++i) {
            text[2 * i] = static_cast<char>('0' + i / 10);
            text[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
};
constexpr DigitPairs kDigitPairs;

int decimalDigits(std::uint32_t value) {
    int n = 1;
    for (; value >= 100; value /= 100) {
        n += 2;
    }
    return value >= 10 ? n + 1 : n;
}

// value in decimal with at least width digits, zeros in front. The digits
// are written in place from the last ones back: reversing them through a
// small array stalls on reading back bytes just stored.
char* putDecimal(char* out, std::uint32_t value, int width) {
    if (value < 10 && width <= 1) {
        *out = static_cast<char>('0' + value);
        return out + 1;
    }
    const int n = decimalDigits(value);
    for (int pad = width - n; pad > 0; --pad) {
        *out++ = '0';
    }
    char* const end = out + n;
    char* digit = end;
    for (; value >= 100; value /= 100) {
        digit -= 2;
        std::memcpy(digit, kDigitPairs.text + std::size_t{2} * (value % 100), 2);
    }
    if (value >= 10) {
        std::memcpy(digit - 2, kDigitPairs.text + std::size_t{2} * value, 2);
    } else {
        digit[-1] = static_cast<char>('0' + value);
    }
    return end;
}

char* putChar(char* out, char c) {
    *out = c;
    return out + 1;
}

char* putPair(char* out, unsigned int value) {
    std::memcpy(out, kDigitPairs.text + std::size_t{2} * value, 2);
    return out + 2;
}

// "YYYY/MM/DD hh:mm:ss:mmm", two digits at a time when every part has its
// usual width, as it always has in a trace of the monitor.
char* putTimestamp(char* out, const TraceTimestamp& t) {
    const bool usual = t.year < 10000 && t.month < 100 && t.day < 100 && t.hour < 100 && t.minute < 100 &&
                       t.second < 100 && t.millisecond < 1000;
    if (!usual) {
        out = putChar(putDecimal(out, t.year, 4), '/');
        out = putChar(putDecimal(out, t.month, 2), '/');
        out = putChar(putDecimal(out, t.day, 2), ' ');
        out = putChar(putDecimal(out, t.hour, 2), ':');
        out = putChar(putDecimal(out, t.minute, 2), ':');
        out = putChar(putDecimal(out, t.second, 2), ':');
        return putDecimal(out, t.millisecond, 3);
    }
    out = putChar(putPair(putPair(out, t.year / 100u), t.year % 100u), '/');
    out = putChar(putPair(out, t.month), '/');
    out = putChar(putPair(out, t.day), ' ');
    out = putChar(putPair(out, t.hour), ':');
    out = putChar(putPair(out, t.minute), ':');
    out = putChar(putPair(out, t.second), ':');
    *out = static_cast<char>('0' + t.millisecond / 100u);
    return putPair(out + 1, t.millisecond % 100u);
}

// A stored 32-bit word as a signed decimal number.
char* putSigned(char* out, std::uint32_t word) {
    if (word & 0x80000000u) {
        *out++ = '-';
        return putDecimal(out, ~word + 1u, 1);
    }
    return putDecimal(out, word, 1);
}

// "0x" and the value in lower-case hexadecimal, without leading zeros.
char* putHex(char* out, std::uint32_t value) {
    static const char kHexDigits[] = "0123456789abcdef";
    *out++ = '0';
    *out++ = 'x';
    int n = 1;
    for (std::uint32_t rest = value; rest >= 16; rest >>= 4) {
        ++n;
    }
    char* const end = out + n;
    char* digit = end;
    do {
        *--digit = kHexDigits[value & 0xfu];
        value >>= 4;
    } while (value != 0);
    return end;
}

// The label up to its first NUL or the end of its field. A comma or a line
// break inside a column would shift every later column: commas and line
// feeds are shown as ".", carriage returns dropped.
char* putLabel(char* out, const char* label, std::size_t size) {
    for (const char* in = label; in != label + size && *in != '\0'; ++in) {
        if (*in == ',' || *in == '\n') {
            *out++ = '.';
        } else if (*in != '\r') {
            *out++ = *in;
        }
    }
    return out;
}

}  // namespace

char* CKvTraceColumns::renderFixed(char* out, const TraceRecordHeader& r) {
    out = putChar(putTimestamp(out, r.timestamp), ',');
    out = putChar(putSigned(out, r.word32), ',');
    out = putChar(putSigned(out, r.word08), ',');
    out = putChar(putSigned(out, r.word28), ',');
    out = putChar(putLabel(out, r.label, sizeof(r.label)), ',');
    out = putChar(putSigned(out, r.word48), ',');
    out = putChar(putHex(out, r.word60), ',');
    out = putChar(putSigned(out, r.kind), ',');
    out = putChar(putSigned(out, r.textLength), ',');
    *out = '\0';
    return out;
}
