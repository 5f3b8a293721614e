/*
 * Builds the readable summary for standard output. summaryText puts a note on the traces first,
 * then the hosts, then a note on the status assumption. hostsText opens with the period and target
 * rows. With one host it shows that host's figures and outage table. With several it shows the
 * ranking by down time and the incidents of hosts down together, then full figures for only the
 * hosts the ranking lists, in input order. Names and pieces from the input pass through shown
 * before output. figureRows and askedRows are also available to other outputs, so the row names
 * and order live here.
 */
#include "kvlnrpttext.h"

#include <algorithm>
#include <functional>

#include "kvlnrptincidents.h"
#include "kvlnrptlisted.h"
#include "kvlnrptpercent.h"
#include "kvlnrptsource.h"
#include "kvlnrpttarget.h"

#include "lnscanterm.h"

namespace kvreport {

namespace {

// Both helpers only ever add spaces: text longer than the width is never cut and pushes the rest
// of the line to the right.
std::string padded(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string rightAligned(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// Names and pieces come from the input and the command line: their control
// bytes are shown, not obeyed.
std::string shown(const std::string& text) { return CKvTerminalText::visible(text); }

std::string heading(const HostFigures& host) {
    // An empty file marks a host read from the monitor's traces, whose piece serves as its name.
    if (host.file.empty()) {
        return shown(host.piece) + ": from the monitor's traces\n";
    }
    std::string line = shown(host.file) + ":";
    if (!host.piece.empty()) {
        line += " " + shown(host.piece) + ",";
    }
    return line + (host.form.empty() ? " no record line" : " " + host.form + " form") + "\n";
}

std::string observedText(const HostFigures& host) {
    // Zero observed time gets its own wording. Otherwise the --assume up note and the
    // unknown-status note are added independently, so both can appear together.
    if (host.observed() == 0) {
        return "none: no UP or DOWN, so the host status is unknown throughout";
    }
    std::string text = formatDuration(host.observed());
    if (host.assumedUp > 0) {
        text += host.statusSeen ? " (taken as up for " + formatDuration(host.assumedUp) +
                                      " before the first UP or DOWN: --assume up)"
                                : " (taken as up throughout, with no UP or DOWN: --assume up)";
    }
    if (host.unknown > 0) {
        text += " (status unknown for " + formatDuration(host.unknown) + " before the first UP or DOWN)";
    }
    return text;
}

std::string outagesText(const HostFigures& host) {
    std::string text = std::to_string(host.outages.size());
    if (host.outages.empty()) {
        return text;
    }
    // There is no mean when no outage has ended, and a dash stands in for it.
    const std::optional<Millis> recover = host.meanTimeToRecover();
    return text + ", down " + formatDuration(host.down) + " in all, longest " + formatDuration(host.longestOutage()) +
           ", mean time to recover " + (recover ? formatDuration(*recover) : "- (none ended)");
}

std::string rowsText(const std::vector<std::pair<std::string, std::string>>& rows, const char* indent) {
    std::string text;
    for (const auto& row : rows) {
        // Names are padded to 17 columns so that the values line up; a longer name shifts only its
        // own value.
        text += indent + padded(row.first, 17) + row.second + "\n";
    }
    return text;
}

std::string figuresText(const HostFigures& host, const std::optional<Target>& target) {
    return heading(host) + rowsText(figureRows(host, target), "  ");
}

std::string periodText(const ReportPeriod& period) {
    std::string notes = period.zone;
    if (period.last) {
        // The zone and the --last text are joined with a comma, and the bracket is left out when
        // both are empty.
        notes += (notes.empty() ? "" : ", ") + std::string("--last ") + period.lastText;
    }
    return periodEndsText(period) + ", " + formatDuration(period.end().instant - period.start().instant) +
           (notes.empty() ? "" : " (" + notes + ")");
}

std::string outageTable(const HostFigures& host) {
    if (host.outages.empty()) {
        return "  no outage\n";
    }
    std::string text;
    // Whether only the longest outages are listed is decided by listsTheLongest, and then the
    // heading says how many of how many.
    if (listsTheLongest(host.outages)) {
        text += "  the " + std::to_string(kListedOutages) + " longest of " + std::to_string(host.outages.size()) +
                " outages, longest first (every outage: --csv FILE or --json FILE)\n";
    }
    // The width comes from the total count, since listed numbers are positions among all outages:
    // 123 outages give a width of 3.
    const std::size_t numberWidth = std::to_string(host.outages.size()).size();
    text += "  " + padded("#", numberWidth) + "  " + padded("start", kDateTimeLength) + "  " +
            padded("end", kDateTimeLength) + "  " + padded("duration", 12) + "  ended\n";
    for (const std::size_t listed : listedOutages(host.outages)) {
        const Period& outage = host.outages[listed];
        // The number is the outage's position in the host's own order plus one, not its place
        // among the listed ones.
        const std::string index = std::to_string(listed + 1);
        text += "  " + std::string(numberWidth - index.size(), ' ') + index + "  " + outage.start.text() + "  " +
                outage.end.text() + "  " + padded(formatDuration(outage.duration()), 12) + "  " + endedNote(outage) +
                "\n";
    }
    return text;
}

// The worst kSummaryHosts of the hosts, and how many more there are; with a
// target, how each did against it.
std::string rankingText(const std::vector<const HostFigures*>& ranked, const std::optional<Target>& target) {
    // Only the first kSummaryHosts ranked hosts are printed, and the name column is sized over
    // those alone, after shown, whose output is what gets measured.
    const std::size_t listed = std::min(ranked.size(), kSummaryHosts);
    std::size_t nameWidth = 0;
    for (std::size_t i = 0; i < listed; ++i) {
        nameWidth = std::max(nameWidth, shown(ranked[i]->name).size());
    }
    std::string text = "hosts by down time, worst first:\n";
    const std::size_t placeWidth = std::to_string(listed).size();
    for (std::size_t i = 0; i < listed; ++i) {
        const HostFigures& host = *ranked[i];
        const std::string outages = plural(host.outages.size(), "outage", "outages");
        text += "  " + rightAligned(std::to_string(i + 1), placeWidth) + "  " + padded(shown(host.name), nameWidth) +
                "  down " + formatDuration(host.down) + "  availability " + padded(availabilityText(host), 8) + "  " +
                (target ? padded(outages, 12) + "  target " + budgetBrief(host, *target) : outages) + "\n";
    }
    // The overflow line appears only when the ranking was cut short.
    if (ranked.size() > listed) {
        text += "  and " + plural(ranked.size() - listed, "more host", "more hosts") +
                " (every host: --html FILE or --json FILE)\n";
    }
    return text;
}

// "a, b, c and 4 more": the first kSummaryHostsNamed names.
std::string namesText(const Fleet& fleet, const std::vector<std::size_t>& hosts) {
    std::string text;
    const std::size_t named = std::min(hosts.size(), kSummaryHostsNamed);
    for (std::size_t i = 0; i < named; ++i) {
        // The first name gets no separator, and only the last of all the hosts gets " and ". With
        // 3 hosts this gives "a, b and c". With 12 hosts, 10 are named with commas and " and 2
        // more" follows.
        text += (i == 0 ? "" : i + 1 == hosts.size() ? " and " : ", ") + shown(fleet.hosts[hosts[i]].name);
    }
    return hosts.size() > named ? text + " and " + std::to_string(hosts.size() - named) + " more" : text;
}

// Two lines: the incident's figures, then its outages and hosts.
std::string incidentRow(const Fleet& fleet, std::size_t index, std::size_t numberWidth) {
    const Incident& incident = fleet.incidents[index];
    // The incident names its longest outage by host and index, and outageAt looks it up among the
    // hosts' outages.
    const Period& longest = outageAt(fleet.hosts, incident.longest);
    return "  " + rightAligned(std::to_string(index + 1), numberWidth) + "  " +
           rightAligned(std::to_string(incident.hosts.size()), 5) + "  " + incidentStart(fleet.hosts, incident).text() +
           "  " + incidentEnd(fleet.hosts, incident).text() + "  " +
           padded(formatDuration(incidentDuration(fleet.hosts, incident)), 12) + "  " +
           padded(formatDuration(longest.duration()), 12) + "  " + shown(fleet.hosts[incident.longest.host].name) +
           "\n  " + std::string(numberWidth + 2, ' ') + plural(incident.outages.size(), "outage", "outages") + " of " +
           namesText(fleet, incident.hosts) + "\n";
}

// The worst kSummaryIncidents incidents, and how many more there are.
std::string incidentsText(const Fleet& fleet) {
    const std::vector<Incident>& incidents = fleet.incidents;
    if (incidents.empty()) {
        return "hosts down together: none (no outages of two hosts overlap)\n";
    }
    const std::size_t listed = std::min(incidents.size(), kSummaryIncidents);
    // The number column is as wide as the largest listed number, not the total count.
    const std::size_t numberWidth = std::to_string(listed).size();
    std::string text = "hosts down together: " + plural(incidents.size(), "incident", "incidents") +
                       " (outages of hosts that overlap), most hosts first\n  " + padded("#", numberWidth) +
                       "  hosts  " + padded("start", kDateTimeLength) + "  " + padded("end", kDateTimeLength) + "  " +
                       padded("duration", 12) + "  longest outage\n";
    for (std::size_t i = 0; i < listed; ++i) {
        text += incidentRow(fleet, i, numberWidth);
    }
    if (incidents.size() > listed) {
        text += "  and " + plural(incidents.size() - listed, "more incident", "more incidents") +
                " (every incident: --json FILE; the incident of each outage: --csv FILE)\n";
    }
    return text;
}

// The hosts whose figures the summary shows: those the ranking lists, in
// input order (the ranking points into the hosts' vector).
std::vector<const HostFigures*> detailedHosts(const std::vector<const HostFigures*>& ranked) {
    // The ranking's pointers all point into one vector, so ordering them by address restores input
    // order; std::less gives that order for pointers.
    std::vector<const HostFigures*> listed(ranked.begin(), ranked.begin() + std::min(ranked.size(), kSummaryHosts));
    std::sort(listed.begin(), listed.end(), std::less<const HostFigures*>());
    return listed;
}

std::string hostText(const HostFigures& host, const std::optional<Target>& target) {
    return figuresText(host, target) + "\n" + outageTable(host);
}

}  // namespace

std::string plural(std::uint64_t count, const char* one, const char* many) {
    // Only a count of exactly 1 takes the singular, so 0 gives "0 hosts".
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The pointers stay valid only as long as the hosts' vector is not resized or destroyed.
std::vector<const HostFigures*> rankByDownTime(const std::vector<HostFigures>& hosts) {
    std::vector<const HostFigures*> ranked;
    for (const HostFigures& host : hosts) {
        ranked.push_back(&host);
    }
    // A stable sort keeps hosts with equal down time in input order, which makes the ranking
    // repeatable.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const HostFigures* a, const HostFigures* b) { return a->down > b->down; });
    return ranked;
}

// Hands the host's up time and observed time to the availabilityText overload that takes those two
// figures.
std::string availabilityText(const HostFigures& host) { return availabilityText(host.up, host.observed()); }

std::string endedText(const Period& period) { return period.ongoing ? "ongoing" : "UP"; }

std::string beganText(const Period& period) { return period.beganBefore ? "before" : "DOWN"; }

// For example, "ongoing, began before the period" for an outage that spans the whole period.
std::string endedNote(const Period& period) {
    return endedText(period) + (period.beganBefore ? ", began before the period" : "");
}

// Each row appears only when the fleet has that value, so with neither the list is empty and
// hostsText prints no block or blank line for it.
std::vector<std::pair<std::string, std::string>> askedRows(const Fleet& fleet) {
    std::vector<std::pair<std::string, std::string>> rows;
    if (fleet.period) {
        rows.emplace_back("period", periodText(*fleet.period));
    }
    if (fleet.target) {
        rows.emplace_back("target", tallyText(fleet.hosts, *fleet.target));
    }
    return rows;
}

std::vector<std::pair<std::string, std::string>> figureRows(const HostFigures& host,
                                                            const std::optional<Target>& target) {
    std::vector<std::pair<std::string, std::string>> rows = {
        {"window", host.from.text() + " to " + host.to.text() + ", " + formatDuration(host.span) +
                       (host.zone.empty() ? "" : " (" + host.zone + ")")},
        {"observed", observedText(host)},
        {"availability", availabilityText(host)},
        {"outages", outagesText(host)},
        {"link down",
         plural(host.linkDowns.size(), "period", "periods") + ", " + formatDuration(host.linkDownTotal()) + " in all"},
        {"auto recoveries", std::to_string(host.autoRecoveries)},
        {"polls", std::to_string(host.polls) + ", longest gap " + formatDuration(host.longestPollGap)},
        {"clock steps", std::to_string(host.clockSteps) + (host.clockSteps > 0 && host.zone.empty()
                                                               ? " (give --tz ZONE if the monitor's clock follows "
                                                                 "daylight saving)"
                                                               : "")},
    };
    // The history row goes in second, right after the window, and only when the history's ends
    // differ from the window's written ends.
    if (host.historyFrom != host.from.wall || host.historyTo != host.to.wall) {
        rows.insert(rows.begin() + 1,
                    {"history", formatDateTime(host.historyFrom) + " to " + formatDateTime(host.historyTo) +
                                    " (the window is its part in the period)"});
    }
    // The target row always comes last.
    if (target) {
        rows.emplace_back("target", budgetText(host, *target));
    }
    return rows;
}

namespace {

// The hosts: one alone, or many ranked, the incidents, and the worst in full.
std::string hostsText(const Fleet& fleet) {
    const std::vector<HostFigures>& hosts = fleet.hosts;
    const std::string asked = rowsText(askedRows(fleet), "");
    std::string text = asked.empty() ? "" : asked + "\n";
    // Zero hosts leave only the asked rows, and one host is shown in full with no ranking or
    // incidents.
    if (hosts.size() <= 1) {
        return text + (hosts.empty() ? "" : hostText(hosts.front(), fleet.target));
    }
    const std::vector<const HostFigures*> ranked = rankByDownTime(hosts);
    text += rankingText(ranked, fleet.target) + "\n" + incidentsText(fleet);
    // This heading is printed only when the detailed hosts are a subset of the fleet.
    if (hosts.size() > kSummaryHosts) {
        text += "\nthe " + std::to_string(kSummaryHosts) + " worst hosts, in input order:\n";
    }
    for (const HostFigures* host : detailedHosts(ranked)) {
        text += "\n" + hostText(*host, fleet.target);
    }
    return text;
}

}  // namespace

std::string summaryText(const Fleet& fleet) {
    const std::string traces = tracesText(fleet), assumption = assumptionText(fleet);
    // The traces note passes through shown and is followed by a blank line; the assumption note is
    // appended as it is.
    return (traces.empty() ? "" : shown(traces) + "\n\n") + hostsText(fleet) +
           (assumption.empty() ? "" : "\n" + assumption + "\n");
}

}  // namespace kvreport
