// The page's row of days: for a window of two days or more, one cell per
// calendar day coloured by that day's availability, its figures on hover,
// the days grouped by month so that a long window wraps into lines.
#ifndef KVLNRPTDAYROW_H
#define KVLNRPTDAYROW_H

#include <string>

#include "kvlnrptmodel.h"

namespace kvreport {

// The class that colours a day's cell: "day-full" (100.00 %), "day-high"
// (99 % and more), "day-mid" (90 % and more), "day-low", or "day-unknown"
// when nothing was observed that day.
const char* dayClass(const DayFigures& day);

// "2026/12/01: availability 99.52 %, down 00:06:54.000, 3 outages began"
std::string dayTitle(Millis dayStart, const DayFigures& day);

// What the colours of the days stand for.
extern const char kDayLegend[];

// The row and its legend; a note instead when the window touches more days
// than a row holds; nothing for a window shorter than two days.
std::string dayRow(const HostFigures& host);

}  // namespace kvreport

#endif
