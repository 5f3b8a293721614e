/*
 * Turns the marks from axisMarks into SVG text inside one axis group. The axis line is drawn
 * first; each tick then gets a short line and its label, and each stretch's start gets its own
 * classed group with a tooltip. Numbers go through svgNumber, and labels and titles go through
 * escapeHtml.
 */
#include "kvlnrptaxissvg.h"

#include "kvlnrptmarkup.h"

namespace kvreport {

namespace {

std::string axisLine(double at, double top, double bottom) {
    return "<line x1=\"" + svgNumber(at) + "\" x2=\"" + svgNumber(at) + "\" y1=\"" + svgNumber(top) + "\" y2=\"" +
           svgNumber(bottom) + "\"/>";
}

// The label sits 17 units below the axis at its laid-out labelX, not at the mark's x. A mark whose
// label found no room gets no text element.
std::string axisLabel(const AxisMark& mark, double axisTop) {
    return mark.label.empty() ? ""
                              : "<text x=\"" + svgNumber(mark.labelX) + "\" y=\"" + svgNumber(axisTop + 17) + "\">" +
                                    escapeHtml(mark.label) + "</text>";
}

// The class selects the style for each kind. The line runs from lanesTop down past the axis to
// axisTop + 7, longer than a tick's 5, so a start stands out from the ticks.
std::string stretchStart(const AxisMark& mark, double lanesTop, double axisTop) {
    const char* cssClass = mark.kind == AxisMark::CLOCK_STEP    ? "clock-step"
                           : mark.kind == AxisMark::ZONE_CHANGE ? "zone-change"
                                                                : "unmarked-steps";
    return "<g class=\"" + std::string(cssClass) + "\"><title>" + escapeHtml(mark.title) + "</title>" +
           axisLine(mark.x, lanesTop, axisTop + 7) + axisLabel(mark, axisTop) + "</g>\n";
}

}  // namespace

std::string axisSvg(const std::vector<Stretch>& stretches, const AxisScale& scale, double drawingWidth, double lanesTop,
                    double axisTop) {
    std::string svg = "<g class=\"axis\">\n<line x1=\"" + svgNumber(scale.left) + "\" x2=\"" +
                      svgNumber(scale.left + scale.width) + "\" y1=\"" + svgNumber(axisTop) + "\" y2=\"" +
                      svgNumber(axisTop) + "\"/>\n";
    for (const AxisMark& mark : axisMarks(stretches, scale, drawingWidth)) {
        svg += mark.kind == AxisMark::TICK ? axisLine(mark.x, axisTop, axisTop + 5) + axisLabel(mark, axisTop) + "\n"
                                           : stretchStart(mark, lanesTop, axisTop);
    }
    return svg + "</g>\n";
}

}  // namespace kvreport
