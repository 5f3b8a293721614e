// What every part of the page writes its markup with: the one escaping of
// the page, the numbers of its drawings and its table cells.
#ifndef KVLNRPTMARKUP_H
#define KVLNRPTMARKUP_H

#include <string>

namespace kvreport {

// For element text and attribute values alike.
std::string escapeHtml(const std::string& text);

// A place or size in a drawing, to a tenth of a unit.
std::string svgNumber(double value);
// Places and widths of shapes: fine enough that the widths of hundreds of
// narrow shapes still add up to their share of a lane.
std::string svgFine(double value);

// A table cell holding a text, escaped.
std::string tableCell(const std::string& text, const char* cssClass = nullptr);

// Down is hatched and unknown dotted, so that the two tell apart from up
// without colour: the patterns "pattern-down" and "pattern-unknown".
extern const char kSvgPatterns[];

}  // namespace kvreport

#endif
