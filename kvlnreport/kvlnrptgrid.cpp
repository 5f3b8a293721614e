/*
 * Builds the fleet page's grid of hosts by day. gridDays spans every host's row of days. dayGrid
 * then decides whether to draw anything: it needs hosts, a wide enough window, some days and no
 * more than kGridMaxDays. fleetRows picks the lanes in rankByDownTime order. header writes a month
 * row and a day-number row from the formatted dates. row writes one cell per grid day, blank where
 * that host's row of days does not reach. foldedNote names the hosts left out of the grid.
 */
#include "kvlnrptgrid.h"

#include <algorithm>

#include "kvlnrptdayrow.h"
#include "kvlnrptfold.h"
#include "kvlnrptlanes.h"
#include "kvlnrptmarkup.h"

namespace kvreport {

namespace {

// The calendar days of the grid: those of every host's row of days.
struct GridDays {
    Millis first = 0;
    std::size_t count = 0;
};

// Hosts with no days are skipped, and none at all gives a count of 0. For example, host A starts
// at day d with 3 days, ending at d+3; host B starts at d+1 with 5 days, ending at d+6; together
// they give first d and a count of 6.
GridDays gridDays(const std::vector<HostFigures>& hosts) {
    Millis first = 0, end = 0;
    bool any = false;
    for (const HostFigures& host : hosts) {
        if (!host.days.days.empty()) {
            const Millis hostEnd = host.days.firstDay + static_cast<Millis>(host.days.days.size()) * kDay;
            first = any ? std::min(first, host.days.firstDay) : host.days.firstDay;
            end = any ? std::max(end, hostEnd) : hostEnd;
            any = true;
        }
    }
    return {first, static_cast<std::size_t>((end - first) / kDay)};
}

// header takes the first seven characters as a month's key and the two from the eighth as the day
// number.
std::string text(Millis day, std::size_t from, std::size_t length) { return formatDateTime(day).substr(from, length); }

// The months over the days, then the days of the month. A month's name may
// be wider than its days: it overflows them rather than widen the first.
std::string header(const GridDays& days) {
    std::string months = "<tr><th rowspan=\"2\">host</th>", numbers = "<tr>";
    // i moves on by span rather than in the loop header. span is at least 1, since a day's month
    // always equals itself, so the loop ends.
    for (std::size_t i = 0; i < days.count;) {
        const Millis day = days.first + static_cast<Millis>(i) * kDay;
        std::size_t span = 0;
        // Days join the current month's span while their first seven characters match those of the
        // span's first day.
        for (; i + span < days.count && text(day + static_cast<Millis>(span) * kDay, 0, 7) == text(day, 0, 7);) {
            numbers += "<th>" + text(day + static_cast<Millis>(span) * kDay, 8, 2) + "</th>";
            ++span;
        }
        months +=
            "<th class=\"month\" colspan=\"" + std::to_string(span) + "\"><span>" + text(day, 0, 7) + "</span></th>";
        i += span;
    }
    return "<thead>\n" + months + "</tr>\n" + numbers + "</tr>\n</thead>\n";
}

std::string row(const Fleet& fleet, std::size_t index, const GridDays& days) {
    const HostFigures& host = fleet.hosts[index];
    std::string html = "<tr><th><a href=\"#host-" + std::to_string(index + 1) + "\" title=\"" + escapeHtml(host.name) +
                       "\">" + escapeHtml(shortName(host.name)) + "</a></th>";
    for (std::size_t i = 0; i < days.count; ++i) {
        const Millis day = days.first + static_cast<Millis>(i) * kDay;
        // own is the day's place in this host's row. When day is before firstDay, the first test
        // below catches it, so a negative own is never used as an index.
        const Millis own = (day - host.days.firstDay) / kDay;
        if (day < host.days.firstDay || own >= static_cast<Millis>(host.days.days.size())) {
            html += "<td class=\"day-none\"></td>";
            continue;
        }
        const DayFigures& figures = host.days.days[static_cast<std::size_t>(own)];
        html += "<td class=\"" + std::string(dayClass(figures)) + "\" title=\"" + dayTitle(day, figures) + "\"></td>";
    }
    return html + "</tr>\n";
}

std::string foldedNote(const FleetRows& rows) {
    if (rows.folded.empty()) {
        return "";
    }
    std::string note;
    for (const FoldedHosts& folded : rows.folded) {
        note += (note.empty() ? "" : "; ") + foldedText(folded);
    }
    return "<p class=\"folded\">Not in the grid: " + note + ".</p>\n";
}

}  // namespace

std::string dayGrid(const Fleet& fleet) {
    // The first host sets both ends and later hosts widen them. With no hosts the loop does not
    // run, and the test below returns nothing.
    Millis from = 0, to = 0;
    for (std::size_t i = 0; i < fleet.hosts.size(); ++i) {
        from = i == 0 ? fleet.hosts[i].from.wall : std::min(from, fleet.hosts[i].from.wall);
        to = i == 0 ? fleet.hosts[i].to.wall : std::max(to, fleet.hosts[i].to.wall);
    }
    const GridDays days = gridDays(fleet.hosts);
    // Nothing is drawn for no hosts, for a window shorter than kDayRowMinWindow, or when no host
    // has a day.
    if (fleet.hosts.empty() || to - from < kDayRowMinWindow || days.count == 0) {
        return "";
    }
    std::string html = "<section class=\"days\">\n<h2>Hosts by day</h2>\n";
    // A period touching 90 days, for instance, gets the note and no grid.
    if (days.count > kGridMaxDays) {
        return html + "<p class=\"no-day-grid\">No grid of days: the period touches " + std::to_string(days.count) +
               " days, more than the " + std::to_string(kGridMaxDays) +
               " a grid shows; each host's section has its row of days.</p>\n</section>\n";
    }
    const FleetRows rows = fleetRows(fleet.hosts);
    // The table needs at least one lane. When every host was never down, only the folded note and
    // the legend are written.
    if (!rows.lanes.empty()) {
        html += "<table class=\"day-grid\">\n" + header(days) + "<tbody>\n";
        for (const std::size_t host : rows.lanes) {
            html += row(fleet, host, days);
        }
        html += "</tbody>\n</table>\n";
    }
    return html + foldedNote(rows) + kDayLegend + "</section>\n";
}

}  // namespace kvreport
