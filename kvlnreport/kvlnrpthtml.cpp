#include "kvlnrpthtml.h"

#include <algorithm>
#include <cstdio>

#include "kvlnrptaxis.h"
#include "kvlnrptdayrow.h"
#include "kvlnrptlisted.h"
#include "kvlnrptruns.h"
#include "kvlnrpttext.h"

namespace kvreport {

namespace {

// The drawing's own units; the page scales it to its width.
const double kWidth = 1000;
const double kLaneLeft = 90;
const double kLaneWidth = kWidth - kLaneLeft - 10;
const double kLabelMinWidth = 44;  // narrower shapes go without a text label

struct Lane {
    const char* name;
    double top;
    double height;
};

const Lane kStatusLane = {"status", 8, 30};
const Lane kLinkLane = {"link", 46, 16};
const Lane kPollLane = {"polls", 70, 14};
const double kAxisTop = 92;
const double kHeight = 120;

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
svg .poll { stroke: #444; stroke-width: 1; }
svg .auto-recovery { fill: #c97a00; }
svg .axis line { stroke: #666; stroke-width: 0.6; }
svg .axis text { font-size: 10px; fill: #333; text-anchor: middle; }
svg .axis .clock-step line, svg .axis .unmarked-steps line { stroke: #9a4a00; stroke-width: 0.8; stroke-dasharray: 3 2; }
svg .axis .zone-change line { stroke: #4a4a9a; stroke-width: 0.8; stroke-dasharray: 3 2; }
svg .axis .clock-step text, svg .axis .unmarked-steps text { fill: #9a4a00; }
svg .axis .zone-change text { fill: #4a4a9a; }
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

// Down is hatched and unknown dotted, so that the two tell apart from up
// without colour, and the wider shapes carry a text label as well.
const char kPatterns[] = R"svg(<defs>
<pattern id="pattern-down" width="6" height="6" patternUnits="userSpaceOnUse" patternTransform="rotate(45)">
<rect width="6" height="6" fill="#c62828"/><rect width="2" height="6" fill="#ffffff"/></pattern>
<pattern id="pattern-unknown" width="5" height="5" patternUnits="userSpaceOnUse">
<rect width="5" height="5" fill="#d9d9d9"/><circle cx="2.5" cy="2.5" r="1" fill="#666"/></pattern>
</defs>
)svg";

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f", value);
    return text;
}

// Places and widths of the lanes' shapes: fine enough that the widths of
// hundreds of narrow shapes still add up to their share of the lane.
std::string fine(double value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.3f", value);
    return text;
}

class Timeline {
public:
    explicit Timeline(const HostFigures& host)
        : host_(host), span_(std::max<Millis>(host.span, 1)), scale_{kLaneLeft, kLaneWidth, host.span} {}

    std::string draw() const {
        std::string svg = "<svg class=\"timeline\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
                          number(kWidth) + " " + number(kHeight) + "\" role=\"img\" aria-label=\"" +
                          escapeHtml("timeline of " + host_.name) + "\">\n" + kPatterns;
        svg += statusLane() + linkLane() + pollLane() + axis();
        return svg + "</svg>\n";
    }

private:
    double x(Millis at) const { return scale_.x(at); }

    static std::string laneName(const Lane& lane) {
        return "<text class=\"lane-name\" x=\"0\" y=\"" + number(lane.top + lane.height / 2 + 4) + "\">" + lane.name +
               "</text>\n";
    }

    // A shape from one time to another, as wide as the time it stands for,
    // with its tooltip and, when it is wide enough, a text label.
    std::string shape(const char* cssClass, const Lane& lane, Millis from, Millis to, const std::string& tooltip,
                      const char* label = nullptr) const {
        const double left = x(from), width = x(to) - left;
        std::string text = "<g class=\"" + std::string(cssClass) + "-shape\"><rect class=\"" + cssClass + "\" x=\"" +
                           fine(left) + "\" y=\"" + number(lane.top) + "\" width=\"" + fine(width) + "\" height=\"" +
                           number(lane.height) + "\"><title>" + escapeHtml(tooltip) + "</title></rect>";
        if (label != nullptr && width >= kLabelMinWidth) {
            text += "<text class=\"shape-label " + std::string(cssClass) + "-label\" x=\"" + number(left + 3) +
                    "\" y=\"" + number(lane.top + lane.height / 2 + 4) + "\">" + label + "</text>";
        }
        return text + "</g>\n";
    }

    // What a shape of periods stands for, numbering them from 1; what is
    // "outage" or "link down", many its plural.
    static std::string runTooltip(const Periods& periods, const Run& run, const char* what, const char* many) {
        const Period& first = periods[run.first];
        const Period& last = periods[run.first + run.count - 1];
        const char* ongoing = !last.ongoing ? "" : run.count == 1 ? " (ongoing)" : " (the last ongoing)";
        if (run.count == 1) {
            return std::string(what) + " " + std::to_string(run.first + 1) + ": " + first.start.text() + " to " +
                   first.end.text() + ongoing + ", " + formatDuration(run.total);
        }
        return std::string(many) + " " + std::to_string(run.first + 1) + " to " +
               std::to_string(run.first + run.count) + ": " + std::to_string(run.count) + " " + many + " from " +
               first.start.text() + " to " + last.end.text() + ongoing + ", " + formatDuration(run.total) + " in all";
    }

    // One shape per run of periods (kvlnrptruns.h).
    std::string periodShapes(const char* cssClass, const Lane& lane, const Periods& periods, const char* what,
                             const char* many, const char* label) const {
        std::string svg;
        for (const Run& run : drawnRuns(periods, static_cast<double>(span_) / kLaneWidth)) {
            svg += shape(cssClass, lane, run.start, run.start + run.total, runTooltip(periods, run, what, many), label);
        }
        return svg;
    }

    std::string statusLane() const {
        std::string svg = "<g class=\"lane status-lane\">\n" + laneName(kStatusLane);
        if (host_.unknown > 0 || host_.observed() == 0) {
            svg += shape("unknown", kStatusLane, 0, host_.unknown > 0 ? host_.unknown : span_,
                         "status unknown: " + formatDuration(host_.unknown), "unknown");
        }
        if (host_.observed() > 0) {
            svg += shape("up", kStatusLane, host_.unknown, span_,
                         "observed " + formatDuration(host_.observed()) + ", availability " + availabilityText(host_));
        }
        return svg + periodShapes("outage", kStatusLane, host_.outages, "outage", "outages", "DOWN") + "</g>\n";
    }

    std::string linkLane() const {
        std::string svg = "<g class=\"lane link-lane\">\n" + laneName(kLinkLane);
        svg += "<rect class=\"link-up\" x=\"" + number(kLaneLeft) + "\" y=\"" + number(kLinkLane.top) + "\" width=\"" +
               number(kLaneWidth) + "\" height=\"" + number(kLinkLane.height) + "\"/>\n";
        return svg +
               periodShapes("link-down", kLinkLane, host_.linkDowns, "link down", "link-down periods", "link down") +
               "</g>\n";
    }

    // Polls and automatic recoveries as they fell into the running clock's bins.
    std::string pollLane() const {
        std::string svg = "<g class=\"lane poll-lane\">\n" + laneName(kPollLane);
        for (std::size_t bin = 0; bin < kBins; ++bin) {
            const double left = x(host_.binMiddle(bin));
            if (host_.pollBins[bin] > 0) {
                svg += "<line class=\"poll\" x1=\"" + number(left) + "\" x2=\"" + number(left) + "\" y1=\"" +
                       number(kPollLane.top) + "\" y2=\"" + number(kPollLane.top + kPollLane.height) + "\"><title>" +
                       std::to_string(host_.pollBins[bin]) + " poll(s)</title></line>\n";
            }
            if (host_.autoRecoveryBins[bin] > 0) {
                svg += "<circle class=\"auto-recovery\" cx=\"" + number(left) + "\" cy=\"" +
                       number(kPollLane.top + kPollLane.height / 2) + "\" r=\"3\"><title>" +
                       std::to_string(host_.autoRecoveryBins[bin]) + " auto recovery(ies)</title></circle>\n";
            }
        }
        return svg + "</g>\n";
    }

    // The axis line, a tick and label per round time as written, and at
    // each clock step or change of zone a thin line across the lanes with
    // the times before and after it.
    std::string axis() const {
        std::string svg = "<g class=\"axis\">\n<line x1=\"" + number(kLaneLeft) + "\" x2=\"" +
                          number(kLaneLeft + kLaneWidth) + "\" y1=\"" + number(kAxisTop) + "\" y2=\"" +
                          number(kAxisTop) + "\"/>\n";
        for (const AxisMark& mark : axisMarks(host_.stretches, scale_, kWidth)) {
            svg += mark.kind == AxisMark::TICK ? tick(mark) : stretchStart(mark);
        }
        return svg + "</g>\n";
    }

    static std::string axisLine(double at, double top, double bottom) {
        return "<line x1=\"" + number(at) + "\" x2=\"" + number(at) + "\" y1=\"" + number(top) + "\" y2=\"" +
               number(bottom) + "\"/>";
    }

    static std::string axisLabel(const AxisMark& mark) {
        return mark.label.empty() ? ""
                                  : "<text x=\"" + number(mark.labelX) + "\" y=\"" + number(kAxisTop + 17) + "\">" +
                                        escapeHtml(mark.label) + "</text>";
    }

    static std::string tick(const AxisMark& mark) {
        return axisLine(mark.x, kAxisTop, kAxisTop + 5) + axisLabel(mark) + "\n";
    }

    static std::string stretchStart(const AxisMark& mark) {
        const char* cssClass = mark.kind == AxisMark::CLOCK_STEP    ? "clock-step"
                               : mark.kind == AxisMark::ZONE_CHANGE ? "zone-change"
                                                                    : "unmarked-steps";
        return "<g class=\"" + std::string(cssClass) + "\"><title>" + escapeHtml(mark.title) + "</title>" +
               axisLine(mark.x, kStatusLane.top, kAxisTop + 7) + axisLabel(mark) + "</g>\n";
    }

    const HostFigures& host_;
    Millis span_;
    AxisScale scale_;
};

std::string cell(const std::string& text, const char* cssClass = nullptr) {
    return std::string(cssClass != nullptr ? "<td class=\"" + std::string(cssClass) + "\">" : "<td>") +
           escapeHtml(text) + "</td>";
}

const char kLegend[] =
    "<p class=\"legend\">status:<span class=\"swatch up\"></span>up (plain)"
    "<span class=\"swatch down\"></span>down (hatched, &#8220;DOWN&#8221;)"
    "<span class=\"swatch unknown\"></span>unknown (dotted, &#8220;unknown&#8221;)"
    "<span class=\"swatch link-down\"></span>link down (&#8220;link down&#8221;); "
    "poll ticks: one line where polls fell, a dot for automatic recoveries</p>\n";

std::string rowsTable(const char* cssClass, const std::vector<std::pair<std::string, std::string>>& rows) {
    std::string html = "<table class=\"" + std::string(cssClass) + "\">\n";
    for (const auto& row : rows) {
        html += "<tr><th>" + escapeHtml(row.first) + "</th>" + cell(row.second) + "</tr>\n";
    }
    return html + "</table>\n";
}

std::string outageCaption(const HostFigures& host) {
    const std::string count = std::to_string(host.outages.size());
    if (listsTheLongest(host.outages)) {
        return "The " + std::to_string(kListedOutages) + " longest of " + count +
               " outages, longest first; every outage is in the CSV (--csv) and the JSON (--json).";
    }
    return host.outages.size() == 1 ? "The one outage." : "All " + count + " outages.";
}

std::string outageTable(const HostFigures& host) {
    if (host.outages.empty()) {
        return "<p class=\"no-outage\">No outage.</p>\n";
    }
    std::string html = "<table class=\"outages\">\n<caption>" + outageCaption(host) +
                       "</caption>\n<thead><tr><th>#</th><th>start</th><th>end</th>"
                       "<th>duration</th><th>ended</th></tr></thead>\n<tbody>\n";
    for (const std::size_t listed : listedOutages(host.outages)) {
        const Period& outage = host.outages[listed];
        html += "<tr>" + cell(std::to_string(listed + 1), "number") + cell(outage.start.text()) +
                cell(outage.end.text()) + cell(formatDuration(outage.duration()), "number") + cell(endedNote(outage)) +
                "</tr>\n";
    }
    return html + "</tbody>\n</table>\n";
}

std::string hostSection(const HostFigures& host, std::size_t index, const std::optional<Target>& target) {
    std::string html =
        "<section class=\"host\" id=\"host-" + std::to_string(index) + "\">\n<h2>" + escapeHtml(host.file);
    if (!host.piece.empty()) {
        html += " <span class=\"piece\">" + escapeHtml(host.piece) + "</span>";
    }
    html += "</h2>\n<div class=\"overview\">\n" + Timeline(host).draw() + kLegend + dayRow(host) +
            rowsTable("figures", figureRows(host, target)) + "</div>\n" + outageTable(host);
    return html + "</section>\n";
}

std::string rankingTable(const std::vector<HostFigures>& hosts) {
    std::string html =
        "<h2>Hosts by down time, worst first</h2>\n<table class=\"ranking\">\n<tr><th>#</th>"
        "<th>host</th><th>down</th><th>availability</th><th>outages</th></tr>\n";
    std::size_t rank = 0;
    for (const HostFigures* host : rankByDownTime(hosts)) {
        html += "<tr>" + cell(std::to_string(++rank), "number") + cell(host->name) +
                cell(formatDuration(host->down), "number") + cell(availabilityText(*host), "number") +
                cell(std::to_string(host->outages.size()), "number") + "</tr>\n";
    }
    return html + "</table>\n";
}

}  // namespace

std::string escapeHtml(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string reportPage(const Fleet& fleet, const std::string& version) {
    const std::vector<HostFigures>& hosts = fleet.hosts;
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>Host availability</title>\n<style>" +
        std::string(kStyle) + "</style>\n</head>\n<body>\n<h1>Host availability</h1>\n" + "<p class=\"made\">" +
        escapeHtml(version) + ", " + std::to_string(hosts.size()) + (hosts.size() == 1 ? " host" : " hosts") + "</p>\n";
    if (fleet.period || fleet.target) {
        html += rowsTable("asked", askedRows(fleet));
    }
    if (hosts.size() > 1) {
        html += rankingTable(hosts);
    }
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        html += hostSection(hosts[i], i + 1, fleet.target);
    }
    return html + "</body>\n</html>\n";
}

}  // namespace kvreport
