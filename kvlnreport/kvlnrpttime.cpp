/*
 * Converts the monitor's "YYYY/MM/DD hh:mm:ss:mmm" times to milliseconds since 1970/01/01 on a
 * calendar of 24-hour days, and formats times and durations back to text. parseDateTime checks the
 * text's shape first, then reads the date and the time of day separately through dayStart and
 * timeOfDay, which reject impossible values. DateTimeReader does the same but keeps the last day's
 * text and start, so a run of times on one day checks and converts only the time part. Day counts
 * and civil dates come from CKvCalendar.
 */
#include "kvlnrpttime.h"

#include <cstdio>
#include <cstring>

#include "lnscancal.h"

namespace kvreport {

namespace {

// A '0' stands for any digit and every other character must match exactly; the string is
// kDateTimeLength characters long.
const char kShape[] = "0000/00/00 00:00:00:000";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Does no checking of its own: callers run hasShape first, so every character read here is a
// digit.
unsigned digits(const char* text, std::size_t count) {
    unsigned value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return value;
}

// Whether characters [from, kDateTimeLength) have the shape of kShape. No
// early exit: the loop runs on every line, and without branches it is short.
bool hasShape(const char* text, std::size_t from = 0) {
    bool bad = false;
    for (std::size_t i = from; i < kDateTimeLength; ++i) {
        // Subtracting '0' and wrapping to unsigned char sends characters below '0' past 9, so one
        // comparison rejects both sides: '/' gives 255.
        const auto digit = static_cast<unsigned char>(text[i] - '0');
        bad |= kShape[i] == '0' ? digit > 9 : text[i] != kShape[i];
    }
    return !bad;
}

// The day of a text of the right shape.
std::optional<Millis> dayOf(const char* text) {
    // Year at offsets 0 to 3, month at 5 to 6, day at 8 to 9.
    return dayStart(digits(text, 4), digits(text + 5, 2), digits(text + 8, 2));
}

std::optional<Millis> timeOf(const char* text) {
    return timeOfDay(digits(text + 11, 2), digits(text + 14, 2), digits(text + 17, 2), digits(text + 20, 3));
}

}  // namespace

std::optional<Millis> dayStart(unsigned year, unsigned month, unsigned day) {
    // Month lengths come from CKvCalendar.daysInMonth, so a day past the month's end is rejected
    // like month 13 or year 0.
    if (year == 0 || year > 9999 || month < 1 || month > 12 || day < 1 || day > CKvCalendar::daysInMonth(year, month)) {
        return std::nullopt;
    }
    return CKvCalendar::daysFromCivil(year, month, day) * kDay;
}

std::optional<Millis> timeOfDay(unsigned hour, unsigned minute, unsigned second, unsigned millisecond) {
    if (hour > 23 || minute > 59 || second > 59 || millisecond > 999) {
        return std::nullopt;
    }
    // For example, 01:02:03:004 gives 3600000 + 120000 + 3000 + 4 = 3723004.
    return hour * kHour + minute * kMinute + second * kSecond + millisecond;
}

std::optional<Millis> parseDateTime(const char* text, std::size_t length) {
    if (length != kDateTimeLength || !hasShape(text)) {
        return std::nullopt;
    }
    // The day and the time are both parsed before either result is checked.
    const std::optional<Millis> day = dayOf(text), time = timeOf(text);
    if (!day || !time) {
        return std::nullopt;
    }
    return *day + *time;
}

std::optional<Millis> DateTimeReader::parse(const char* text, std::size_t length) {
    if (length != kDateTimeLength) {
        return std::nullopt;
    }
    // When the ten date characters match the cached ones, their shape and value were checked
    // before, so the shape check starts after them.
    const bool sameDay = std::memcmp(text, date_, sizeof(date_)) == 0;
    if (!hasShape(text, sameDay ? sizeof(date_) : 0)) {
        return std::nullopt;
    }
    if (!sameDay) {
        const std::optional<Millis> day = dayOf(text);
        if (!day) {
            return std::nullopt;
        }
        // The cache changes only once the new day has parsed, so a bad date leaves the previous
        // day in place.
        std::memcpy(date_, text, sizeof(date_));
        day_ = *day;
    }
    const std::optional<Millis> time = timeOf(text);
    if (!time) {
        return std::nullopt;
    }
    return day_ + *time;
}

bool beginsLikeDateTime(const char* text, std::size_t length) {
    // Only four digits and a "/" are required, so "2026/xx" counts as a wrong date-time rather
    // than a column with no date-time.
    return length >= 5 && isDigit(text[0]) && isDigit(text[1]) && isDigit(text[2]) && isDigit(text[3]) &&
           text[4] == '/';
}

std::string formatDateTime(Millis time) {
    // Rounds down for times before 1970: -1 gives day -1 and ofDay 86399999, which prints as
    // 1969/12/31 23:59:59:999.
    const Millis days = (time >= 0 ? time : time - (kDay - 1)) / kDay;
    const Millis ofDay = time - days * kDay;
    const CKvCivilDate date = CKvCalendar::civilFromDays(days);
    char text[64];
    std::snprintf(text, sizeof(text), "%04lld/%02u/%02u %02lld:%02lld:%02lld:%03lld", static_cast<long long>(date.year),
                  date.month, date.day, static_cast<long long>(ofDay / kHour),
                  static_cast<long long>(ofDay / kMinute % 60), static_cast<long long>(ofDay / kSecond % 60),
                  static_cast<long long>(ofDay % kSecond));
    return text;
}

std::string formatDuration(Millis duration) {
    char text[64];
    const Millis days = duration / kDay, ofDay = duration % kDay;
    // The day prefix is written only from one day on: 90061001 ms gives "1d 01:01:01.001", and the
    // time is written after the prefix's length.
    const int dayPart = days > 0 ? std::snprintf(text, sizeof(text), "%lldd ", static_cast<long long>(days)) : 0;
    std::snprintf(text + dayPart, sizeof(text) - static_cast<std::size_t>(dayPart), "%02lld:%02lld:%02lld.%03lld",
                  static_cast<long long>(ofDay / kHour), static_cast<long long>(ofDay / kMinute % 60),
                  static_cast<long long>(ofDay / kSecond % 60), static_cast<long long>(ofDay % kSecond));
    return text;
}

}  // namespace kvreport
