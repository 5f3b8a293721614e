/*
 * Gathers time per calendar day. The constructor sizes one DayFigures per day the window touches;
 * add spreads each stretch of one kind over the days it covers; countOutage counts outage starts;
 * finish sums the whole days that add noted and hands the days over. finish must come last,
 * because it moves the days out.
 */
#include "kvlnrptdays.h"

#include <algorithm>
#include <utility>

namespace kvreport {

namespace {

Millis dayOf(Millis time) { return (time >= 0 ? time : time - (kDay - 1)) / kDay; }

}  // namespace

// From 23:00 on one day to 01:00 on the next, the window touches 2 days.
std::int64_t windowDays(Millis from, Millis to) { return to < from ? 0 : dayOf(to) - dayOf(from) + 1; }

DayLedger::DayLedger(Millis from, Millis to) {
    const std::int64_t count = windowDays(from, to);
    // A window that keeps no days leaves start_ and end_ at 0, so add clamps every stretch to
    // nothing and countOutage finds no day.
    if (to - from < kDayRowMinWindow || count > static_cast<std::int64_t>(kDayRowMaxDays)) {
        return;
    }
    start_ = dayOf(from) * kDay;
    end_ = start_ + count * kDay;
    days_.resize(static_cast<std::size_t>(count));
    wholeDays_.resize(static_cast<std::size_t>(count) + 1);
}

// Most stretches fall on the day of the one before, which is kept so that
// they cost no division.
void DayLedger::add(Millis from, Millis to, Millis DayFigures::*kind) {
    from = std::max(from, start_);
    to = std::min(to, end_);
    if (from >= to) {
        return;
    }
    // Same day as the last stretch, so no division is needed. lastDayStart_ starts at kNoDay,
    // which keeps the first stretch off this path.
    if (from >= lastDayStart_ && to <= lastDayStart_ + kDay) {
        days_[lastDay_].*kind += to - from;
        return;
    }
    // Uses to - 1 because to is exclusive: a stretch that ends exactly at midnight belongs to the
    // day before.
    const std::size_t first = indexOf(from), last = indexOf(to - 1);
    lastDay_ = last;
    lastDayStart_ = start_ + static_cast<Millis>(last) * kDay;
    if (first == last) {
        days_[first].*kind += to - from;
        return;
    }
    // The partial first and last days take their parts directly; each day between them gains one
    // whole day through the +1 and -1 below, summed in finish. From noon on day 2 to 06:00 on day
    // 5, day 2 gets 12 h, day 5 gets 6 h, and days 3 and 4 get a whole day each.
    days_[first].*kind += start_ + static_cast<Millis>(first + 1) * kDay - from;
    days_[last].*kind += to - (start_ + static_cast<Millis>(last) * kDay);
    wholeDays_[first + 1].*kind += 1;
    wholeDays_[last].*kind -= 1;
}

void DayLedger::countOutage(Millis at) {
    // An outage that begins outside the kept days is counted on none.
    if (at >= start_ && at < end_) {
        ++days_[indexOf(at)].outages;
    }
}

DayRow DayLedger::finish() {
    DayFigures running;
    for (std::size_t i = 0; i < days_.size(); ++i) {
        // A running sum per kind turns the +1 and -1 notes into a count of whole days, each worth
        // kDay.
        for (Millis DayFigures::*kind : {&DayFigures::unknown, &DayFigures::up, &DayFigures::down}) {
            running.*kind += wholeDays_[i].*kind;
            days_[i].*kind += running.*kind * kDay;
        }
    }
    wholeDays_.clear();
    return {start_, std::move(days_)};
}

}  // namespace kvreport
