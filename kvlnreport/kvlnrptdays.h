// The window's calendar days and the time of each kind that fell on each, for
// the page's row of days. Days are those of the times as written (a day has
// 24 hours); time on no day of the window (after a clock step out of it) is
// on no day. A stretch of many whole days costs as little as a short one: its
// whole days are noted at their two ends and summed once at the end.
#ifndef KVLNRPTDAYS_H
#define KVLNRPTDAYS_H

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "kvlnrpttime.h"

namespace kvreport {

struct DayFigures {
    Millis unknown = 0, up = 0, down = 0;
    std::uint64_t outages = 0;  // those that began on the day
    Millis observed() const { return up + down; }
};

struct DayRow {
    Millis firstDay = 0;           // the first day's start, on the calendar of parseDateTime
    std::vector<DayFigures> days;  // empty when the window gets no row
};

// A window gets its row of days when it lasts two days or more and touches
// no more days than a page holds in reasonable room, some ten years.
constexpr Millis kDayRowMinWindow = 2 * kDay;
constexpr std::size_t kDayRowMaxDays = 3660;

// The calendar days that a window from..to touches, 0 when it runs backwards.
std::int64_t windowDays(Millis from, Millis to);

class DayLedger {
public:
    // No day starts here: a stretch never falls on it.
    static constexpr Millis kNoDay = std::numeric_limits<Millis>::max() / 2;

    // Keeps the days of the window from..to if it gets a row, else nothing.
    DayLedger(Millis from, Millis to);

    // Time of one kind from one time to a later one.
    void add(Millis from, Millis to, Millis DayFigures::*kind);
    void countOutage(Millis at);
    DayRow finish();

private:
    std::size_t indexOf(Millis time) const { return static_cast<std::size_t>((time - start_) / kDay); }

    Millis start_ = 0, end_ = 0;  // the kept days' start and end
    // The day of the last stretch added; none before the first.
    std::size_t lastDay_ = 0;
    Millis lastDayStart_ = kNoDay;
    std::vector<DayFigures> days_;
    // Per kind, +1 on the first whole day of a stretch and -1 after its last.
    std::vector<DayFigures> wholeDays_;
};

}  // namespace kvreport

#endif
