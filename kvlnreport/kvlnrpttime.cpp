#include "kvlnrpttime.h"

#include <cstdio>

#include "lnscancal.h"

namespace kvreport {

namespace {

const char kShape[] = "0000/00/00 00:00:00:000";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

unsigned digits(const char* text, std::size_t count) {
    unsigned value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return value;
}

bool hasShape(const char* text) {
    for (std::size_t i = 0; i < kDateTimeLength; ++i) {
        if (kShape[i] == '0' ? !isDigit(text[i]) : text[i] != kShape[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<Millis> parseDateTime(const char* text, std::size_t length) {
    if (length != kDateTimeLength || !hasShape(text)) {
        return std::nullopt;
    }
    const unsigned year = digits(text, 4), month = digits(text + 5, 2), day = digits(text + 8, 2);
    const unsigned hour = digits(text + 11, 2), minute = digits(text + 14, 2), second = digits(text + 17, 2);
    if (year == 0 || month < 1 || month > 12 || day < 1 || day > CKvCalendar::daysInMonth(year, month) ||
        hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    const Millis days = CKvCalendar::daysFromCivil(year, month, day);
    return days * kDay + hour * kHour + minute * kMinute + second * kSecond + digits(text + 20, 3);
}

bool beginsLikeDateTime(const char* text, std::size_t length) {
    return length >= 5 && isDigit(text[0]) && isDigit(text[1]) && isDigit(text[2]) && isDigit(text[3]) &&
           text[4] == '/';
}

std::string formatDateTime(Millis time) {
    const Millis days = (time >= 0 ? time : time - (kDay - 1)) / kDay;
    const Millis ofDay = time - days * kDay;
    const CKvCivilDate date = CKvCalendar::civilFromDays(days);
    char text[64];
    std::snprintf(text, sizeof(text), "%04lld/%02u/%02u %02lld:%02lld:%02lld:%03lld",
                  static_cast<long long>(date.year), date.month, date.day, static_cast<long long>(ofDay / kHour),
                  static_cast<long long>(ofDay / kMinute % 60), static_cast<long long>(ofDay / kSecond % 60),
                  static_cast<long long>(ofDay % kSecond));
    return text;
}

std::string formatDuration(Millis duration) {
    char text[64];
    const Millis days = duration / kDay, ofDay = duration % kDay;
    const int dayPart = days > 0 ? std::snprintf(text, sizeof(text), "%lldd ", static_cast<long long>(days)) : 0;
    std::snprintf(text + dayPart, sizeof(text) - static_cast<std::size_t>(dayPart), "%02lld:%02lld:%02lld.%03lld",
                  static_cast<long long>(ofDay / kHour), static_cast<long long>(ofDay / kMinute % 60),
                  static_cast<long long>(ofDay / kSecond % 60), static_cast<long long>(ofDay % kSecond));
    return text;
}

}  // namespace kvreport
