#include "kvlnrptlanes.h"

#include <algorithm>

#include "kvlnrptaxissvg.h"
#include "kvlnrptfleettables.h"
#include "kvlnrptfold.h"
#include "kvlnrptincidents.h"
#include "kvlnrptmarkup.h"
#include "kvlnrptruns.h"
#include "kvlnrpttext.h"

namespace kvreport {

namespace {

// The drawing's own units; the page scales it to its width.
const double kWidth = 1000;
const double kNameRight = 194;
const double kLaneLeft = 200;
const double kLaneWidth = kWidth - kLaneLeft - 10;
const double kRow = 12;         // a lane and the room to the next
const double kLaneInset = 2.5;  // a lane's shapes lie inside its row; a band behind them fills the row
const double kTop = 4;
const double kAxisHeight = 24;
const double kMinBandWidth = 1.5;  // a short incident still shows
const double kLabelRoom = 7;       // the width a digit of an incident's number needs

const char kLegend[] =
    "<p class=\"legend\"><span class=\"swatch up\"></span>up"
    "<span class=\"swatch down\"></span>down (hatched)"
    "<span class=\"swatch unknown\"></span>unknown (dotted)"
    "<span class=\"swatch incident\"></span>hosts down together (an incident, numbered as in the table below); "
    "a host's name leads to its section</p>\n";

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::string rect(const char* cssClass, double left, double top, double width, double height, const std::string& title) {
    return "<rect class=\"" + std::string(cssClass) + "\" x=\"" + svgFine(left) + "\" y=\"" + svgNumber(top) +
           "\" width=\"" + svgFine(width) + "\" height=\"" + svgNumber(height) + "\"><title>" + escapeHtml(title) +
           "</title></rect>";
}

// The drawing of the hosts' rows, kLanesPerDrawing to a picture.
class FleetDrawing {
public:
    explicit FleetDrawing(const Fleet& fleet)
        : fleet_(fleet),
          axis_(sharedAxis(fleet.hosts)),
          scale_{kLaneLeft, kLaneWidth, axis_.span},
          unit_(static_cast<double>(axis_.span) / kLaneWidth),
          incidentsOf_(fleet.hosts.size()) {
        for (std::size_t i = 0; i < fleet.incidents.size(); ++i) {
            for (const std::size_t host : fleet.incidents[i].hosts) {
                incidentsOf_[host].push_back(i);
            }
            bands_.push_back(band(i));
        }
    }

    std::string draw() const {
        const FleetRows rows = fleetRows(fleet_.hosts);
        std::vector<std::string> drawn;
        if (!fleet_.incidents.empty()) {
            drawn.push_back(incidentStrip());
        }
        for (const std::size_t host : rows.lanes) {
            drawn.push_back(lane(host));
        }
        for (const FoldedHosts& folded : rows.folded) {
            drawn.push_back(foldedLane(folded));
        }
        std::string html;
        for (std::size_t first = 0; first < drawn.size(); first += kLanesPerDrawing) {
            html += picture(drawn, first, std::min(drawn.size(), first + kLanesPerDrawing));
        }
        return html;
    }

private:
    double x(Millis instant) const { return scale_.x(instant - axis_.start); }
    static double rowTop(std::size_t row) { return kTop + static_cast<double>(row) * kRow; }

    // Rows first..end of the drawn ones: row 0 of the lane stands at y 0
    // and is moved into place.
    std::string picture(const std::vector<std::string>& drawn, std::size_t first, std::size_t end) const {
        const double axisTop = rowTop(end - first) + 2;
        std::string svg =
            "<div class=\"lanes\"><svg class=\"fleet-timeline\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
            svgNumber(kWidth) + " " + svgNumber(axisTop + kAxisHeight) + "\" role=\"img\" aria-label=\"lines " +
            std::to_string(first + 1) + " to " + std::to_string(end) + " of " + std::to_string(drawn.size()) +
            " on one time axis\">\n";
        for (std::size_t row = first; row < end; ++row) {
            svg += "<g transform=\"translate(0 " + svgNumber(rowTop(row - first)) + ")\">" + drawn[row] + "</g>\n";
        }
        return svg + axisSvg(axis_.stretches, scale_, kWidth, kTop, axisTop) + "</svg></div>\n";
    }

    std::string name(std::size_t host) const {
        const std::string& full = fleet_.hosts[host].name;
        return "<a href=\"#host-" + std::to_string(host + 1) + "\"><text class=\"lane-name\" x=\"" +
               svgNumber(kNameRight) + "\" y=\"" + svgNumber(kRow / 2 + 3) + "\">" + escapeHtml(shortName(full)) +
               "<title>" + escapeHtml(full) + "</title></text></a>";
    }

    // A host's lane: behind it the bands of its incidents, which show above
    // and below it and join across the lanes of neighbours in one incident;
    // on it its window's status as its own status lane paints it.
    std::string lane(std::size_t index) const {
        const HostFigures& host = fleet_.hosts[index];
        const Millis offset = host.from.instant;  // the host's running clock starts here
        const double height = kRow - 2 * kLaneInset;
        std::string svg = "<g class=\"fleet-lane\">" + name(index) + bands(index);
        for (const StatusShape& status : statusShapes(host, host.span, unit_)) {
            const double left = x(offset + status.from);
            svg += "<g class=\"" + std::string(status.cssClass) + "-shape\">" +
                   rect(status.cssClass, left, kLaneInset, x(offset + status.to) - left, height, status.tooltip) +
                   "</g>";
        }
        return svg + "</g>";
    }

    // Incident i's band, from its start to its end on the axis; drawn once,
    // and then behind the lane of each of its hosts and in the strip.
    struct Band {
        double left, width;
        std::string svg;
    };

    Band band(std::size_t i) const {
        const Incident& incident = fleet_.incidents[i];
        const Moment start = incidentStart(fleet_.hosts, incident), end = incidentEnd(fleet_.hosts, incident);
        const double from = x(start.instant);
        const double length = std::max(x(end.instant) - from, kMinBandWidth);
        return {from, length,
                rect("incident-band", from, 0, length, kRow,
                     "incident " + std::to_string(i + 1) + ": " + std::to_string(incident.hosts.size()) +
                         " hosts down together from " + start.text() + " to " + end.text() + ", " +
                         formatDuration(incidentDuration(fleet_.hosts, incident)))};
    }

    std::string bands(std::size_t host) const {
        std::string svg;
        for (const std::size_t i : incidentsOf_[host]) {
            svg += bands_[i].svg;
        }
        return svg;
    }

    // A line above the lanes with the worst incidents and their numbers, as
    // the table of incidents numbers them.
    std::string incidentStrip() const {
        std::string svg = "<g class=\"incident-strip\"><text class=\"lane-name\" x=\"" + svgNumber(kNameRight) +
                          "\" y=\"" + svgNumber(kRow / 2 + 3) + "\">incidents</text>";
        for (std::size_t i = 0; i < std::min(fleet_.incidents.size(), kPageIncidents); ++i) {
            const Band& band = bands_[i];
            svg += band.svg;
            const std::string number = std::to_string(i + 1);
            if (band.width >= kLabelRoom * static_cast<double>(number.size())) {
                svg += "<text class=\"incident-number\" x=\"" + svgNumber(band.left + band.width / 2) + "\" y=\"" +
                       svgNumber(kRow / 2 + 3) + "\">" + number + "</text>";
            }
        }
        return svg + "</g>";
    }

    // The hosts of a kind in one line, across the whole axis.
    std::string foldedLane(const FoldedHosts& folded) const {
        const std::size_t count = folded.hosts.size();
        const char* cssClass = folded.kind == FoldedHosts::UNKNOWN_THROUGHOUT ? "unknown" : "up";
        std::string names;
        for (std::size_t i = 0; i < std::min<std::size_t>(count, 10); ++i) {
            names += (i == 0 ? ": " : ", ") + fleet_.hosts[folded.hosts[i]].name;
        }
        names += count > 10 ? " and " + std::to_string(count - 10) + " more" : "";
        return "<g class=\"folded-lane\"><text class=\"lane-name\" x=\"" + svgNumber(kNameRight) + "\" y=\"" +
               svgNumber(kRow / 2 + 3) + "\">" + plural(count, "host", "hosts") + "</text>" +
               rect(cssClass, kLaneLeft, kLaneInset, kLaneWidth, kRow - 2 * kLaneInset, foldedText(folded) + names) +
               "<text class=\"folded-label\" x=\"" + svgNumber(kLaneLeft + kLaneWidth / 2) + "\" y=\"" +
               svgNumber(kRow / 2 + 3) + "\">" + escapeHtml(foldedText(folded)) + "</text></g>";
    }

    const Fleet& fleet_;
    SharedAxis axis_;
    AxisScale scale_;
    double unit_;  // the axis's milliseconds in one unit of the drawing
    std::vector<std::vector<std::size_t>> incidentsOf_;
    std::vector<Band> bands_;  // by incident
};

}  // namespace

SharedAxis sharedAxis(const std::vector<HostFigures>& hosts) {
    SharedAxis axis;
    if (hosts.empty()) {
        return axis;
    }
    const HostFigures* earliest = &hosts.front();
    Millis end = earliest->from.instant + earliest->span;
    for (const HostFigures& host : hosts) {
        earliest = host.from.instant < earliest->from.instant ? &host : earliest;
        end = std::max(end, host.from.instant + host.span);
    }
    axis.start = earliest->from.instant;
    axis.span = std::max<Millis>(end - axis.start, 1);
    axis.stretches.push_back({Stretch::WINDOW, 0, earliest->from.wall});
    std::vector<Stretch> changes;
    for (const HostFigures& host : hosts) {
        for (const Stretch& stretch : host.stretches) {
            const Millis at = host.from.instant - axis.start + stretch.at;
            if (stretch.start == Stretch::ZONE_CHANGE && at > 0 && at < axis.span) {
                changes.push_back({Stretch::ZONE_CHANGE, at, stretch.written});
            }
        }
    }
    std::sort(changes.begin(), changes.end(), [](const Stretch& a, const Stretch& b) { return a.at < b.at; });
    for (const Stretch& change : changes) {
        if (change.at != axis.stretches.back().at && axis.stretches.size() < kMaxStretches) {
            axis.stretches.push_back(change);
        }
    }
    return axis;
}

std::string fleetTimeline(const Fleet& fleet) {
    return "<section class=\"fleet\">\n<h2>All hosts on one time axis</h2>\n" + std::string(kLegend) +
           FleetDrawing(fleet).draw() + "</section>\n";
}

std::string shortName(const std::string& name) {
    if (name.size() <= kShownName) {
        return name;
    }
    std::size_t head = kShownName * 2 / 5, tail = name.size() - (kShownName - head - 1);
    while (head > 0 && isContinuation(name[head])) {
        --head;
    }
    while (tail < name.size() && isContinuation(name[tail])) {
        ++tail;
    }
    return name.substr(0, head) + "\xe2\x80\xa6" + name.substr(tail);
}

}  // namespace kvreport
