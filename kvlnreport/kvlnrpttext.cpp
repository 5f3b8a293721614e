#include "kvlnrpttext.h"

#include <algorithm>

#include "kvlnrptlisted.h"
#include "kvlnrptpercent.h"
#include "kvlnrpttarget.h"

#include "lnscanterm.h"

namespace kvreport {

namespace {

std::string padded(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string plural(std::uint64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Names and pieces come from the input and the command line: their control
// bytes are shown, not obeyed.
std::string shown(const std::string& text) { return CKvTerminalText::visible(text); }

std::string heading(const HostFigures& host) {
    std::string line = shown(host.file) + ":";
    if (!host.piece.empty()) {
        line += " " + shown(host.piece) + ",";
    }
    return line + (host.form.empty() ? " no record line" : " " + host.form + " form") + "\n";
}

std::string observedText(const HostFigures& host) {
    if (host.observed() == 0) {
        return "none: no UP or DOWN, so the host status is unknown throughout";
    }
    std::string text = formatDuration(host.observed());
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
    const std::optional<Millis> recover = host.meanTimeToRecover();
    return text + ", down " + formatDuration(host.down) + " in all, longest " + formatDuration(host.longestOutage()) +
           ", mean time to recover " + (recover ? formatDuration(*recover) : "- (none ended)");
}

std::string rowsText(const std::vector<std::pair<std::string, std::string>>& rows, const char* indent) {
    std::string text;
    for (const auto& row : rows) {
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
    if (listsTheLongest(host.outages)) {
        text += "  the " + std::to_string(kListedOutages) + " longest of " + std::to_string(host.outages.size()) +
                " outages, longest first (every outage: --csv FILE or --json FILE)\n";
    }
    const std::size_t numberWidth = std::to_string(host.outages.size()).size();
    text += "  " + padded("#", numberWidth) + "  " + padded("start", kDateTimeLength) + "  " +
            padded("end", kDateTimeLength) + "  " + padded("duration", 12) + "  ended\n";
    for (const std::size_t listed : listedOutages(host.outages)) {
        const Period& outage = host.outages[listed];
        const std::string index = std::to_string(listed + 1);
        text += "  " + std::string(numberWidth - index.size(), ' ') + index + "  " + outage.start.text() + "  " +
                outage.end.text() + "  " + padded(formatDuration(outage.duration()), 12) + "  " + endedNote(outage) +
                "\n";
    }
    return text;
}

std::string rankingText(const std::vector<HostFigures>& hosts, const std::optional<Target>& target) {
    std::size_t nameWidth = 0;
    for (const HostFigures& host : hosts) {
        nameWidth = std::max(nameWidth, shown(host.name).size());
    }
    std::string text = "hosts by down time, worst first:\n";
    std::size_t rank = 0;
    for (const HostFigures* host : rankByDownTime(hosts)) {
        const std::string place = std::to_string(++rank);
        text += "  " + std::string(std::to_string(hosts.size()).size() - place.size(), ' ') + place + "  " +
                padded(shown(host->name), nameWidth) + "  down " + formatDuration(host->down) + "  availability " +
                padded(availabilityText(*host), 8) + "  " +
                (target ? padded(plural(host->outages.size(), "outage", "outages"), 12) + "  target " +
                              budgetBrief(*host, *target)
                        : plural(host->outages.size(), "outage", "outages")) +
                "\n";
    }
    return text;
}

}  // namespace

std::vector<const HostFigures*> rankByDownTime(const std::vector<HostFigures>& hosts) {
    std::vector<const HostFigures*> ranked;
    for (const HostFigures& host : hosts) {
        ranked.push_back(&host);
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const HostFigures* a, const HostFigures* b) { return a->down > b->down; });
    return ranked;
}

std::string availabilityText(const HostFigures& host) { return availabilityText(host.up, host.observed()); }

std::string endedText(const Period& period) { return period.ongoing ? "ongoing" : "UP"; }

std::string beganText(const Period& period) { return period.beganBefore ? "before" : "DOWN"; }

std::string endedNote(const Period& period) {
    return endedText(period) + (period.beganBefore ? ", began before the period" : "");
}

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
    if (host.historyFrom != host.from.wall || host.historyTo != host.to.wall) {
        rows.insert(rows.begin() + 1,
                    {"history", formatDateTime(host.historyFrom) + " to " + formatDateTime(host.historyTo) +
                                    " (the window is its part in the period)"});
    }
    if (target) {
        rows.emplace_back("target", budgetText(host, *target));
    }
    return rows;
}

std::string summaryText(const Fleet& fleet) {
    const std::vector<HostFigures>& hosts = fleet.hosts;
    const std::string asked = rowsText(askedRows(fleet), "");
    std::string text = asked.empty() ? "" : asked + "\n";
    text += hosts.size() > 1 ? rankingText(hosts, fleet.target) + "\n" : "";
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        text += (i > 0 ? "\n" : "") + figuresText(hosts[i], fleet.target) + "\n" + outageTable(hosts[i]);
    }
    return text;
}

}  // namespace kvreport
