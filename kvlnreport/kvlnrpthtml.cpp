/*
 * Builds the whole report as one HTML page with its style sheet inline. reportPage writes the head
 * and the made and source lines, then either the fleet's parts (for more than one host) or a
 * single host's section. Each host section holds a Timeline, which draws an SVG of status, link
 * and poll lanes over a time axis in fixed drawing units. Shape widths come from the AxisScale,
 * and the periods are merged into runs at the drawing's resolution. A lone host's drawing carries
 * its own fill patterns and legend, while a fleet page holds them once and folds every host under
 * a details element.
 */
#include "kvlnrpthtml.h"

#include <algorithm>
#include <cstdint>

#include "kvlnrptaxissvg.h"
#include "kvlnrptdayrow.h"
#include "kvlnrptfleettables.h"
#include "kvlnrptgrid.h"
#include "kvlnrptlanes.h"
#include "kvlnrptlisted.h"
#include "kvlnrptruns.h"
#include "kvlnrptsource.h"
#include "kvlnrpttext.h"

namespace kvreport {

namespace {

// The drawing's own units; the page scales it to its width.
const double kWidth = 1000;
// Lane names sit in the 90 units left of the lanes; the lanes take 1000 - 90 - 10 = 900 units,
// leaving 10 units of right margin.
const double kLaneLeft = 90;
const double kLaneWidth = kWidth - kLaneLeft - 10;
// A shape 30 units wide still gets its tooltip but no label, since a label would spill past it.
const double kLabelMinWidth = 44;  // narrower shapes go without a text label

// A horizontal band of the drawing: its top and height in drawing units, and the name written to
// its left.
struct Lane {
    const char* name;
    double top;
    double height;
};

// The bands stack without overlap: status 8 to 38, link 46 to 62, polls 70 to 84. The axis starts
// at 92 and the drawing is 120 high.
const Lane kStatusLane = {"status", 8, 30};
const Lane kLinkLane = {"link", 46, 16};
const Lane kPollLane = {"polls", 70, 14};
const double kAxisTop = 92;
const double kHeight = 120;

// The shape classes here match what Timeline emits: a shape's class, the class plus "-shape" on
// its group, and the class plus "-label" on its text. The .outage and .unknown fills refer to
// pattern ids by URL, so each page must hold those patterns exactly once.
const char kStyle[] = R"css(
body { font-family: "DejaVu Sans", Arial, sans-serif; color: #1a1a1a; margin: 1.5em; font-size: 11pt; }
h1 { font-size: 1.5em; margin: 0 0 0.3em; }
h2 { font-size: 1.2em; margin: 1.2em 0 0.4em; }
h2 .piece { font-weight: normal; color: #555; font-size: 0.85em; }
p.made { color: #555; margin: 0 0 1em; }
table { border-collapse: collapse; margin: 0.5em 0 1em; }
th, td { border: 1px solid #bbb; padding: 0.15em 0.6em; text-align: left; vertical-align: top; }
th { background: #eee; }
td.number { text-align: right; }
svg.patterns { position: absolute; }
svg.timeline { width: 100%; height: auto; display: block; max-width: 1100px; }
svg .lane-name { font-size: 11px; fill: #333; }
svg .shape-label { font-size: 10px; font-weight: bold; }
svg .up { fill: #3d8f4f; }
svg .outage { fill: url(#pattern-down); }
svg .outage-label { fill: #5a0000; paint-order: stroke; stroke: #ffffff; stroke-width: 3px; }
svg .unknown { fill: url(#pattern-unknown); }
svg .unknown-label { fill: #222; paint-order: stroke; stroke: #ffffff; stroke-width: 3px; }
svg .link-up { fill: #dfe8f2; }
svg .link-down { fill: #2c4f8a; }
svg .link-down-label { fill: #ffffff; }
svg .poll { fill: #555; }
svg .auto-recovery { fill: #c97a00; }
svg .axis line { stroke: #666; stroke-width: 0.6; }
svg .axis text { font-size: 10px; fill: #333; text-anchor: middle; }
svg .axis .clock-step line, svg .axis .unmarked-steps line { stroke: #9a4a00; stroke-width: 0.8; stroke-dasharray: 3 2; }
svg .axis .zone-change line { stroke: #4a4a9a; stroke-width: 0.8; stroke-dasharray: 3 2; }
svg .axis .clock-step text, svg .axis .unmarked-steps text { fill: #9a4a00; }
svg .axis .zone-change text { fill: #4a4a9a; }
svg.fleet-timeline { width: 100%; height: auto; display: block; max-width: 1100px; }
div.lanes { margin: 0 0 0.6em; break-inside: avoid; page-break-inside: avoid; }
/* What lies outside the window is neither laid out nor painted until it is
   scrolled to (printing lays out all of it): a page of a thousand hosts opens
   as quickly as a short one. */
div.lanes { content-visibility: auto; contain-intrinsic-size: auto 560px; }
section.days, section.ranking { content-visibility: auto; contain-intrinsic-size: auto 1500px; }
section.host > details { content-visibility: auto; contain-intrinsic-size: auto 2.6em; }
svg.fleet-timeline .lane-name { font-size: 9px; text-anchor: end; }
svg.fleet-timeline a .lane-name { fill: #1a4d8f; }
svg .incident-band { fill: #f0a81c; }
svg .incident-number { font-size: 9px; font-weight: bold; text-anchor: middle; fill: #1a1a1a; }
svg .folded-label { font-size: 9px; text-anchor: middle; fill: #1a1a1a; paint-order: stroke; stroke: #ffffff; stroke-width: 2.5px; }
.swatch.incident { background: #f0a81c; }
table.day-grid { border-collapse: separate; border-spacing: 1px; font-size: 0.75em; }
table.day-grid td { width: 0.9em; height: 0.9em; padding: 0; border: none; }
table.day-grid th { padding: 0 0.4em; border: none; background: none; font-weight: normal; white-space: nowrap; text-align: left; }
table.day-grid th.month { color: #555; position: relative; height: 1.2em; }
table.day-grid th.month span { position: absolute; left: 0.4em; top: 0; }
.day-none { background: #ffffff; }
td.met { color: #1f6b30; }
td.missed { color: #a01010; font-weight: bold; }
td.incident-hosts { font-size: 0.9em; }
table.incidents td { white-space: nowrap; }
table.incidents td.incident-hosts, table.incidents td.longest { white-space: normal; }
details > summary { cursor: pointer; margin: 0.8em 0 0.3em; }
details > summary h2 { display: inline; margin: 0; }
.brief { color: #555; margin-left: 1em; }
.legend { font-size: 0.9em; color: #333; margin: 0.2em 0 0.8em; }
.swatch { display: inline-block; width: 2.2em; height: 0.9em; vertical-align: middle; border: 1px solid #666; margin: 0 0.3em 0 1em; }
.swatch.up { background: #3d8f4f; }
.swatch.down { background: repeating-linear-gradient(45deg, #c62828 0 4px, #ffffff 4px 6px); }
.swatch.unknown { background: radial-gradient(#666 1px, #d9d9d9 1.2px) 0 0 / 5px 5px; }
.swatch.link-down { background: #2c4f8a; }
.days { margin: 0.2em 0 0.1em; line-height: 1.5; }
.month { display: inline-block; white-space: nowrap; margin: 0 1em 0 0; }
.month-name { font-size: 0.8em; color: #555; margin-right: 0.3em; }
.day { display: inline-block; width: 0.7em; height: 0.9em; margin-right: 1px; vertical-align: middle; }
.day-full { background: #3d8f4f; }
.day-high { background: #a8c66c; }
.day-mid { background: #eba13a; }
.day-low { background: #c62828; }
.day-unknown { background: #d9d9d9; }
caption { text-align: left; padding: 0.2em 0; }
.overview { break-inside: avoid; page-break-inside: avoid; }
h2 { break-after: avoid; page-break-after: avoid; }
tr { break-inside: avoid; page-break-inside: avoid; }
@page { size: A4 landscape; margin: 12mm; }
@media print {
  body { margin: 0; font-size: 9.5pt; }
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
}
)css";

// Draws one host's timeline. It keeps a reference to the HostFigures, so it must not outlive them;
// hostBody uses it as a temporary.
class Timeline {
public:
    // span_ is clamped to at least 1 so that the milliseconds-per-unit ratio passed to drawnRuns
    // and statusShapes is never zero. The scale itself gets the unclamped span.
    explicit Timeline(const HostFigures& host)
        : host_(host), span_(std::max<Millis>(host.span, 1)), scale_{kLaneLeft, kLaneWidth, host.span} {}

    // withPatterns: the drawing holds the patterns it fills with; else the
    // page holds them once.
    std::string draw(bool withPatterns) const {
        // The host name is escaped because it lands inside an attribute value.
        std::string svg = "<svg class=\"timeline\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
                          svgNumber(kWidth) + " " + svgNumber(kHeight) + "\" role=\"img\" aria-label=\"" +
                          escapeHtml("timeline of " + host_.name) + "\">\n" + (withPatterns ? kSvgPatterns : "");
        // The axis is appended last, so it paints over the lanes.
        svg += statusLane() + linkLane() + pollLane() + axis();
        return svg + "</svg>\n";
    }

private:
    // Every horizontal position goes through the axis scale, so the lanes and the axis agree on
    // where an instant lies.
    double x(Millis at) const { return scale_.x(at); }

    // The baseline is the band's middle plus 4, which roughly centres the 11px text; for the
    // status lane that gives 8 + 15 + 4 = 27.
    static std::string laneName(const Lane& lane) {
        return "<text class=\"lane-name\" x=\"0\" y=\"" + svgNumber(lane.top + lane.height / 2 + 4) + "\">" +
               lane.name + "</text>\n";
    }

    // A shape from one time to another, as wide as the time it stands for,
    // with its tooltip and, when it is wide enough, a text label.
    std::string shape(const char* cssClass, const Lane& lane, Millis from, Millis to, const std::string& tooltip,
                      const char* label = nullptr) const {
        // Uses fine precision for the rect's x and width so that adjacent shapes meet without
        // gaps; only the label position is rounded.
        const double left = x(from), width = x(to) - left;
        std::string text = "<g class=\"" + std::string(cssClass) + "-shape\"><rect class=\"" + cssClass + "\" x=\"" +
                           svgFine(left) + "\" y=\"" + svgNumber(lane.top) + "\" width=\"" + svgFine(width) +
                           "\" height=\"" + svgNumber(lane.height) + "\"><title>" + escapeHtml(tooltip) +
                           "</title></rect>";
        // Both a label and enough width are needed; with no label passed, the shape is a bare rect
        // with its tooltip.
        if (label != nullptr && width >= kLabelMinWidth) {
            text += "<text class=\"shape-label " + std::string(cssClass) + "-label\" x=\"" + svgNumber(left + 3) +
                    "\" y=\"" + svgNumber(lane.top + lane.height / 2 + 4) + "\">" + label + "</text>";
        }
        return text + "</g>\n";
    }

    // One shape per run of periods (kvlnrptruns.h).
    std::string periodShapes(const char* cssClass, const Lane& lane, const Periods& periods, const char* what,
                             const char* many, const char* label) const {
        std::string svg;
        // The resolution is milliseconds per drawing unit. For example, a span of 9,000,000 ms
        // over 900 units gives 10,000 ms per unit for merging periods into runs.
        for (const Run& run : drawnRuns(periods, static_cast<double>(span_) / kLaneWidth)) {
            svg += shape(cssClass, lane, run.start, run.start + run.total, runText(periods, run, what, many), label);
        }
        return svg;
    }

    // Unknown time and outages are labelled where they are wide enough.
    std::string statusLane() const {
        std::string svg = "<g class=\"lane status-lane\">\n" + laneName(kStatusLane);
        for (const StatusShape& status : statusShapes(host_, span_, static_cast<double>(span_) / kLaneWidth)) {
            const std::string cssClass = status.cssClass;
            // Only unknown and outage shapes are labelled; every other status class, such as up,
            // stays unlabelled.
            const char* label = cssClass == "unknown" ? "unknown" : cssClass == "outage" ? "DOWN" : nullptr;
            svg += shape(status.cssClass, kStatusLane, status.from, status.to, status.tooltip, label);
        }
        return svg + "</g>\n";
    }

    std::string linkLane() const {
        std::string svg = "<g class=\"lane link-lane\">\n" + laneName(kLinkLane);
        // A pale rect spans the whole lane as the link-up background; the link-down runs are drawn
        // over it.
        svg += "<rect class=\"link-up\" x=\"" + svgNumber(kLaneLeft) + "\" y=\"" + svgNumber(kLinkLane.top) +
               "\" width=\"" + svgNumber(kLaneWidth) + "\" height=\"" + svgNumber(kLinkLane.height) + "\"/>\n";
        return svg +
               periodShapes("link-down", kLinkLane, host_.linkDowns, "link down", "link-down periods", "link down") +
               "</g>\n";
    }

    // Polls as they fell into the running clock's bins: a mark over each
    // run of bins that hold polls, so that a host polled all along gets one
    // bar broken where polls were missing, not a line per bin. Automatic
    // recoveries are a dot per bin.
    std::string pollLane() const {
        std::string svg = "<g class=\"lane poll-lane\">\n" + laneName(kPollLane);
        // Walks the bins, collecting each maximal run of bins with polls. For example, counts
        // 0,3,5,0,2 give one mark over bins 1 to 3 holding 8 polls and one over bin 4 holding 2.
        for (std::size_t bin = 0; bin < kBins;) {
            std::size_t end = bin;
            std::uint64_t polls = 0;
            for (; end < kBins && host_.pollBins[end] > 0; ++end) {
                polls += host_.pollBins[end];
            }
            if (end > bin) {
                svg += pollMark(bin, end, polls);
            }
            // When the current bin is empty, end equals bin, and the max still advances the loop
            // by one.
            bin = std::max(end, bin + 1);
        }
        // Recoveries are not merged into runs: each bin with any gets its own dot at the bin's
        // middle, with the count in its tooltip.
        for (std::size_t bin = 0; bin < kBins; ++bin) {
            if (host_.autoRecoveryBins[bin] > 0) {
                svg += "<circle class=\"auto-recovery\" cx=\"" + svgNumber(x(host_.binMiddle(bin))) + "\" cy=\"" +
                       svgNumber(kPollLane.top + kPollLane.height / 2) + "\" r=\"3\"><title>" +
                       std::to_string(host_.autoRecoveryBins[bin]) + " auto recovery(ies)</title></circle>\n";
            }
        }
        return svg + "</g>\n";
    }

    // The bins first..end, at least a line wide.
    std::string pollMark(std::size_t first, std::size_t end, std::uint64_t polls) const {
        // Bin edges are the bin index times the bin width, in milliseconds from the start. The
        // right edge is pushed to at least one unit past the left, so a run narrower than a unit
        // stays visible.
        const double left = x(static_cast<Millis>(first) * host_.binWidth);
        const double right = std::max(x(static_cast<Millis>(end) * host_.binWidth), left + 1);
        return "<rect class=\"poll\" x=\"" + svgNumber(left) + "\" y=\"" + svgNumber(kPollLane.top) + "\" width=\"" +
               svgNumber(right - left) + "\" height=\"" + svgNumber(kPollLane.height) + "\"><title>" +
               plural(polls, "poll", "polls") + "</title></rect>\n";
    }

    // The axis draws its marks from the top of the status lane down to the axis, using the host's
    // stretches for clock steps and zone changes.
    std::string axis() const { return axisSvg(host_.stretches, scale_, kWidth, kStatusLane.top, kAxisTop); }

    const HostFigures& host_;
    Millis span_;
    AxisScale scale_;
};

// On a single host page the legend follows the drawing; on a fleet page it is written once, under
// the "Each host" heading.
const char kLegend[] =
    "<p class=\"legend\">status:<span class=\"swatch up\"></span>up (plain)"
    "<span class=\"swatch down\"></span>down (hatched, &#8220;DOWN&#8221;)"
    "<span class=\"swatch unknown\"></span>unknown (dotted, &#8220;unknown&#8221;)"
    "<span class=\"swatch link-down\"></span>link down (&#8220;link down&#8221;); "
    "polls: marks where they fell, dots for auto recoveries</p>\n";

// A two-column table: the escaped label goes in a header cell and the value goes through
// tableCell.
std::string rowsTable(const char* cssClass, const std::vector<std::pair<std::string, std::string>>& rows) {
    std::string html = "<table class=\"" + std::string(cssClass) + "\">\n";
    for (const auto& row : rows) {
        html += "<tr><th>" + escapeHtml(row.first) + "</th>" + tableCell(row.second) + "</tr>\n";
    }
    return html + "</table>\n";
}

// When only the longest outages are listed, the caption says so and points to the CSV and JSON for
// the rest. Otherwise it reads "The one outage." or "All N outages."
std::string outageCaption(const HostFigures& host) {
    const std::string count = std::to_string(host.outages.size());
    if (listsTheLongest(host.outages)) {
        return "The " + std::to_string(kListedOutages) + " longest of " + count +
               " outages, longest first; every outage is in the CSV (--csv) and the JSON (--json).";
    }
    return host.outages.size() == 1 ? "The one outage." : "All " + count + " outages.";
}

// A host with no outage gets a sentence instead of an empty table.
std::string outageTable(const HostFigures& host) {
    if (host.outages.empty()) {
        return "<p class=\"no-outage\">No outage.</p>\n";
    }
    std::string html = "<table class=\"outages\">\n<caption>" + outageCaption(host) +
                       "</caption>\n<thead><tr><th>#</th><th>start</th><th>end</th>"
                       "<th>duration</th><th>ended</th></tr></thead>\n<tbody>\n";
    // The # column is the outage's index plus one in the host's full list. A listing of only the
    // longest, longest first, therefore keeps each outage's own number rather than renumbering 1,
    // 2, 3.
    for (const std::size_t listed : listedOutages(host.outages)) {
        const Period& outage = host.outages[listed];
        html += "<tr>" + tableCell(std::to_string(listed + 1), "number") + tableCell(outage.start.text()) +
                tableCell(outage.end.text()) + tableCell(formatDuration(outage.duration()), "number") +
                tableCell(endedNote(outage)) + "</tr>\n";
    }
    return html + "</tbody>\n</table>\n";
}

// The heading shows the file when it has one, else the piece. The piece is added as a grey
// subtitle only when both are present, so it is never shown twice.
std::string heading(const HostFigures& host) {
    std::string html = "<h2>" + escapeHtml(host.file.empty() ? host.piece : host.file);
    if (!host.piece.empty() && !host.file.empty()) {
        html += " <span class=\"piece\">" + escapeHtml(host.piece) + "</span>";
    }
    return html + "</h2>";
}

// ofFleet: a section of a fleet's page, whose patterns and legend the page
// holds once for all its hosts.
std::string hostBody(const HostFigures& host, bool ofFleet, const std::optional<Target>& target) {
    // On a fleet page, ofFleet drops both the drawing's own patterns and the legend, because the
    // page already holds them once.
    return "<div class=\"overview\">\n" + Timeline(host).draw(!ofFleet) + (ofFleet ? "" : kLegend) + dayRow(host) +
           rowsTable("figures", figureRows(host, target)) + "</div>\n" + outageTable(host);
}

// Section ids are "host-" plus a number counted from 1, matching the indexes passed by hostSection
// and fleetParts.
std::string sectionStart(std::size_t index) {
    return "<section class=\"host\" id=\"host-" + std::to_string(index) + "\">\n";
}

// A lone host's section is not folded, and its drawing holds its own patterns.
std::string hostSection(const HostFigures& host, std::size_t index, const std::optional<Target>& target) {
    return sectionStart(index) + heading(host) + "\n" + hostBody(host, false, target) + "</section>\n";
}

// A host of a fleet: its section folded under its heading and its key
// figures, so that a page of a thousand hosts stays short and quick without
// any script; the ranking and the timeline link to it.
std::string foldedHostSection(const HostFigures& host, std::size_t index, const std::optional<Target>& target) {
    // The summary stays visible while the section is closed, showing the heading, the availability
    // and the outage count with its singular or plural.
    return sectionStart(index) + "<details>\n<summary>" + heading(host) + "<span class=\"brief\">availability " +
           escapeHtml(availabilityText(host)) + ", " + std::to_string(host.outages.size()) +
           (host.outages.size() == 1 ? " outage" : " outages") + "</span></summary>\n" + hostBody(host, true, target) +
           "</details>\n</section>\n";
}

// The patterns of every drawing of a fleet's page, once, outside anything
// folded or left unpainted: an id must name one element in a page.
const std::string kPatternsOnce =
    std::string("<svg class=\"patterns\" width=\"0\" height=\"0\" aria-hidden=\"true\">\n") + kSvgPatterns + "</svg>\n";

// The parts come in a fixed order: patterns, fleet timeline, day grid, incidents, ranking, then
// every host folded, numbered i + 1 to match the section ids.
std::string fleetParts(const Fleet& fleet) {
    std::string html = kPatternsOnce + fleetTimeline(fleet) + dayGrid(fleet) + incidentTable(fleet) +
                       rankingTable(fleet) + "<h2 class=\"each-host\">Each host</h2>\n" + kLegend;
    for (std::size_t i = 0; i < fleet.hosts.size(); ++i) {
        html += foldedHostSection(fleet.hosts[i], i + 1, fleet.target);
    }
    return html;
}

// The incident count appears only for more than one host, since an incident needs at least two
// hosts.
std::string madeLine(const Fleet& fleet, const std::string& version) {
    const std::size_t hosts = fleet.hosts.size(), incidents = fleet.incidents.size();
    std::string line = escapeHtml(version) + ", " + plural(hosts, "host", "hosts");
    if (hosts > 1) {
        line += ", " + plural(incidents, "incident", "incidents");
    }
    return "<p class=\"made\">" + line + "</p>\n";
}

// How the hosts were read: the traces, and what --assume took.
std::string sourceNotes(const Fleet& fleet) {
    std::string html;
    // A note that comes back empty adds no paragraph.
    for (const std::string& note : {tracesText(fleet), assumptionText(fleet)}) {
        html += note.empty() ? "" : "<p class=\"made source\">" + escapeHtml(note) + "</p>\n";
    }
    return html;
}

}  // namespace

// With no hosts at all, the page holds only the title, the made line, the notes and, when asked
// for, the asked table.
std::string reportPage(const Fleet& fleet, const std::string& version) {
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>Host availability</title>\n<style>" +
        std::string(kStyle) + "</style>\n</head>\n<body>\n<h1>Host availability</h1>\n" + madeLine(fleet, version) +
        sourceNotes(fleet);
    // The asked table appears only when a report period or a target was given.
    if (fleet.period || fleet.target) {
        html += rowsTable("asked", askedRows(fleet));
    }
    // A single host gets its unfolded section with patterns and legend; two or more take the fleet
    // layout.
    if (fleet.hosts.size() > 1) {
        html += fleetParts(fleet);
    } else if (!fleet.hosts.empty()) {
        html += hostSection(fleet.hosts.front(), 1, fleet.target);
    }
    return html + "</body>\n</html>\n";
}

}  // namespace kvreport
