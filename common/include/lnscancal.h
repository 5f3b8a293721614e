// The proleptic Gregorian calendar as day counts, for the tools that compute
// with the monitor's local times: no zones and no daylight saving, only leap
// years and month lengths.
#ifndef LNSCANCAL_H
#define LNSCANCAL_H

#include <cstdint>

struct CKvCivilDate {
    std::int64_t year;
    unsigned month;  // 1 to 12
    unsigned day;    // 1 to 31
};

class CKvCalendar {
public:
    static const std::int64_t MS_PER_DAY = 86400000;

    static bool isLeapYear(std::int64_t year);
    // month 1 to 12
    static unsigned daysInMonth(std::int64_t year, unsigned month);
    // Days since 1970-01-01 (negative before it); exact for any year of 64 bits
    // divided by 400 days that fits.
    static std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day);
    static CKvCivilDate civilFromDays(std::int64_t days);
};

#endif
