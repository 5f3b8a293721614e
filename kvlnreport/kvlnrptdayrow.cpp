/*
 * Builds one host's HTML row of days. dayRow walks the host's DayRow, opens a span for each month
 * and adds one cell per day; each cell's class comes from dayClass and its tooltip from dayTitle.
 * Availability in both is up time over observed time, and unknown time counts toward neither.
 */
#include "kvlnrptdayrow.h"

#include "kvlnrptpercent.h"

namespace kvreport {

const char kDayLegend[] =
    "<p class=\"legend\">days:<span class=\"swatch day-full\"></span>100 %"
    "<span class=\"swatch day-high\"></span>99 % to 100 %"
    "<span class=\"swatch day-mid\"></span>90 % to 99 %"
    "<span class=\"swatch day-low\"></span>under 90 %"
    "<span class=\"swatch day-unknown\"></span>status unknown all day</p>\n";

namespace {

std::string dateOf(Millis dayStart) { return formatDateTime(dayStart).substr(0, 10); }

std::string monthOf(Millis dayStart) { return formatDateTime(dayStart).substr(0, 7); }

std::string cell(Millis dayStart, const DayFigures& day) {
    return "<span class=\"day " + std::string(dayClass(day)) + "\" title=\"" + dayTitle(dayStart, day) + "\"></span>";
}

}  // namespace

const char* dayClass(const DayFigures& day) {
    // With no up or down time there is no availability to colour; unknown time alone makes the day
    // unknown.
    if (day.observed() == 0) {
        return "day-unknown";
    }
    // Rounded down, so only a day with no down time reads full: 9,999,999 ms up out of 10,000,000
    // observed gives 9999 hundredths, which is day-high.
    const std::int64_t hundredths = hundredthsRoundedDown(day.up, day.observed());
    return hundredths == 10000  ? "day-full"
           : hundredths >= 9900 ? "day-high"
           : hundredths >= 9000 ? "day-mid"
                                : "day-low";
}

std::string dayTitle(Millis dayStart, const DayFigures& day) {
    std::string title = dateOf(dayStart) + ": availability " + availabilityText(day.up, day.observed()) + ", down " +
                        formatDuration(day.down) + ", " + std::to_string(day.outages) +
                        (day.outages == 1 ? " outage began" : " outages began");
    if (day.unknown > 0) {
        title += ", status unknown " + formatDuration(day.unknown);
    }
    return title;
}

std::string dayRow(const HostFigures& host) {
    // The length is taken on the times as written. A window shorter than two days gets neither a
    // row nor the note.
    if (host.to.wall - host.from.wall < kDayRowMinWindow) {
        return "";
    }
    // Past the length check, an empty list of days is taken to mean the window touched too many
    // days.
    if (host.days.days.empty()) {
        return "<p class=\"no-day-row\">No row of days: the window touches " +
               std::to_string(windowDays(host.from.wall, host.to.wall)) + " days, more than the " +
               std::to_string(kDayRowMaxDays) + " a row shows.</p>\n";
    }
    std::string html = "<div class=\"days\">";
    std::string month;
    for (std::size_t i = 0; i < host.days.days.size(); ++i) {
        // Each day is 24 hours after the one before, counted from firstDay.
        const Millis dayStart = host.days.firstDay + static_cast<Millis>(i) * kDay;
        // A change of YYYY/MM closes the previous month's span, if there is one, and opens a new
        // span headed by the month's name.
        if (monthOf(dayStart) != month) {
            month = monthOf(dayStart);
            html += std::string(i > 0 ? "</span>\n" : "\n") + "<span class=\"month\"><span class=\"month-name\">" +
                    month + "</span>";
        }
        html += cell(dayStart, host.days.days[i]);
    }
    // Closes the last month's span, which the loop leaves open.
    return html + "</span>\n</div>\n" + kDayLegend;
}

}  // namespace kvreport
