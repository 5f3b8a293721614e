/*
 * Gregorian date arithmetic: leap years, month lengths, and conversion between a civil date and a
 * signed day count, where 0 is 1970-01-01 and negative counts fall before it; daysFromCivil and
 * civilFromDays undo each other.
 */
#include "lnscancal.h"

bool CKvCalendar::isLeapYear(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Expects month 1 to 12, since it indexes the table with month - 1; February 2024 gives 29.
unsigned CKvCalendar::daysInMonth(std::int64_t year, unsigned month) {
    static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// The era-based method: a 400-year era always has 146097 days, and counting
// the year from March puts the leap day at its end.
std::int64_t CKvCalendar::daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    // January and February count as months 13 and 14 of the year before; 2000-03-01 then gives era
    // 5, yearOfEra 0, dayOfYear 0, and 5 * 146097 - 719468 = 11017.
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

CKvCivilDate CKvCalendar::civilFromDays(std::int64_t days) {
    days += 719468;
    // Tracing 0: days becomes 719468, era 4, dayOfEra 135080, yearOfEra 369, dayOfYear 306,
    // shiftedMonth 10, which gives month 1, day 1 and year 1970.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
    const unsigned month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    CKvCivilDate date;
    date.year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    date.month = month;
    date.day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    return date;
}
