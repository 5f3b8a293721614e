/*
 * Holds the markup helpers every part of the page shares: HTML escaping, two fixed-precision
 * number formats for SVG, table cells, and the SVG hatch and dot patterns. The functions are
 * independent; tableCell escapes its text through escapeHtml.
 */
#include "kvlnrptmarkup.h"

#include <cstdio>

namespace kvreport {

// Down tiles are red with a white strip two units wide, rotated 45 degrees into stripes; unknown
// tiles are grey with one dot each.
const char kSvgPatterns[] = R"svg(<defs>
<pattern id="pattern-down" width="6" height="6" patternUnits="userSpaceOnUse" patternTransform="rotate(45)">
<rect width="6" height="6" fill="#c62828"/><rect width="2" height="6" fill="#ffffff"/></pattern>
<pattern id="pattern-unknown" width="5" height="5" patternUnits="userSpaceOnUse">
<rect width="5" height="5" fill="#d9d9d9"/><circle cx="2.5" cy="2.5" r="1" fill="#666"/></pattern>
</defs>
)svg";

std::string escapeHtml(const std::string& text) {
    std::string escaped;
    // This is only a lower bound: each replaced character adds three to five bytes.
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
        // The single quote is escaped too, so attribute values stay closed whichever quote
        // delimits them.
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string svgNumber(double value) {
    char text[32];
    // For example, 12.34 gives "12.3".
    std::snprintf(text, sizeof(text), "%.1f", value);
    return text;
}

std::string svgFine(double value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.3f", value);
    return text;
}

std::string tableCell(const std::string& text, const char* cssClass) {
    // A null class gives a bare "<td>". The class name goes in as given; only the text is escaped.
    return std::string(cssClass != nullptr ? "<td class=\"" + std::string(cssClass) + "\">" : "<td>") +
           escapeHtml(text) + "</td>";
}

}  // namespace kvreport
