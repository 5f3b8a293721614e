// The smaller units of kvlnreport: the time axis, the one escaping of the page
// and the reading of times.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "kvlnrptaxis.h"
#include "kvlnrpthtml.h"
#include "kvlnrpttime.h"

namespace {

using kvreport::kDay;
using kvreport::kHour;
using kvreport::kMinute;
using kvreport::kSecond;
using kvreport::Millis;

// Tests of the report's time axis, its HTML escaping and its reading of date-time text. Times are
// written as text and turned into Millis by at, which dereferences the parse result and so assumes
// the text is valid. The axis tests lay lists of stretches on a scale that starts at 90 and is 900
// units wide, then render the marks from axisMarks as one string to compare against a table. A
// second axis test sweeps many spans and start times to check where labels fall. The time tests
// list valid and invalid texts, then check a leap-year difference and the format of a duration.
Millis at(const char* time) { return *kvreport::parseDateTime(time, std::strlen(time)); }

using kvreport::AxisMark;
using kvreport::Stretch;

// The page's drawing: the lanes from 90 to 990 of 1000 units.
const double kDrawingWidth = 1000;
// Left edge 90, width 900, span in Millis, so a time t after the window's start lies at 90 +
// 900·t/span. For 08:10 in a 50-minute window from 08:07, that is 90 + 900·3/50 = 144.0.
kvreport::AxisScale scale(Millis span) { return {90, 900, span}; }

// Rounds to one decimal, so the expected strings stay short and positions that differ by less than
// a tenth compare equal.
std::string place(double x) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f", x);
    return text;
}

// "08:15@258.8" for a tick, "[08:30→08:10]@427.5" for a stretch's start,
// ">984.6" after it when the label is moved from its mark.
std::string marksText(const std::vector<Stretch>& stretches, Millis span) {
    std::string text;
    for (const AxisMark& mark : kvreport::axisMarks(stretches, scale(span), kDrawingWidth)) {
        // Marks are joined by single spaces, with none before the first.
        text += text.empty() ? "" : " ";
        // Stretch starts are bracketed so they read apart from ticks; an empty bracket is a start
        // whose label was dropped.
        text += mark.kind == AxisMark::TICK ? mark.label : "[" + mark.label + "]";
        // A moved label is shown only when its place differs from its mark's at one decimal, and
        // never for an empty label.
        text += "@" + place(mark.x) +
                (mark.label.empty() || place(mark.labelX) == place(mark.x) ? "" : ">" + place(mark.labelX));
    }
    return text;
}

// A single window stretch from position 0, for the cases with no step.
std::vector<Stretch> window(const char* from) { return {{Stretch::WINDOW, 0, at(from)}}; }

// In the clock-step case the step sits 30 minutes into an 80-minute span, at 90 + 900·30/80 =
// 427.5. The ticks after it count on from the new clock time, 08:10.
TEST(ReportAxisTest, EachStretchIsLabelledFromItsOwnTimesAndEachStartIsMarked) {
    const struct {
        const char* name;
        std::vector<Stretch> stretches;
        Millis span;
        const char* marks;
    } cases[] = {
        {"seconds", window("2026/12/01 08:00:00:400"), 33 * kSecond,
         "08:00:05@215.5 08:00:10@351.8 08:00:15@488.2 08:00:20@624.5 08:00:25@760.9 08:00:30@897.3"},
        {"minutes", window("2026/12/01 08:07:00:000"), 50 * kMinute,
         "08:10@144.0 08:20@324.0 08:30@504.0 08:40@684.0 08:50@864.0"},
        {"hours across midnight show the day", window("2026/12/01 20:00:00:000"), 8 * kHour,
         "12/01 20:00@90.0 12/01 22:00@315.0 12/02 00:00@540.0 12/02 02:00@765.0 12/02 04:00@990.0>968.6"},
        {"days", window("2028/02/27 12:00:00:000"), 5 * kDay,
         "2028/02/28@180.0 2028/02/29@360.0 2028/03/01@540.0 2028/03/02@720.0 2028/03/03@900.0"},
        {"a tick at the end keeps its label inside", window("2026/12/01 08:00:00:000"), kHour,
         "08:00@90.0 08:10@240.0 08:20@390.0 08:30@540.0 08:40@690.0 08:50@840.0 09:00@990.0>984.6"},
        // UP 08:00, DOWN 08:30, ICMP SEND 08:10, UP 08:20: the clock runs 80 min.
        {"a clock step",
         {{Stretch::WINDOW, 0, at("2026/12/01 08:00:00:000")},
          {Stretch::CLOCK_STEP, 30 * kMinute, at("2026/12/01 08:10:00:000")}},
         80 * kMinute,
         "08:00@90.0 08:15@258.8 [08:30\u219208:10]@427.5 08:15@483.8 08:30@652.5 08:45@821.2 09:00@990.0>984.6"},
        {"a step too close to the one before keeps its line without a label",
         {{Stretch::WINDOW, 0, at("2026/12/01 08:00:00:000")},
          {Stretch::CLOCK_STEP, 30 * kMinute, at("2026/12/01 08:10:00:000")},
          {Stretch::CLOCK_STEP, 31 * kMinute, at("2026/12/01 08:05:00:000")}},
         80 * kMinute,
         "08:00@90.0 08:15@258.8 [08:30\u219208:10]@427.5 []@438.8 08:15@551.2 08:30@720.0 08:45@888.8"},
        {"a step shows seconds when minutes do not tell the times apart",
         {{Stretch::WINDOW, 0, at("2026/12/01 08:00:00:000")},
          {Stretch::CLOCK_STEP, 30 * kMinute + 20 * kSecond, at("2026/12/01 08:30:05:000")}},
         60 * kMinute,
         "08:00@90.0 08:10@240.0 08:20@390.0 [08:30:20\u219208:30:05]@545.0 08:40@693.8 08:50@843.8"},
        // Europe/Berlin in October: 03:00 summer time is 02:00 winter time.
        {"a zone's change of offset",
         {{Stretch::WINDOW, 0, at("2026/10/25 01:00:00:000")},
          {Stretch::ZONE_CHANGE, 2 * kHour, at("2026/10/25 02:00:00:000")}},
         4 * kHour,
         "01:00@90.0 02:00@315.0 [03:00\u219202:00]@540.0 03:00@765.0 04:00@990.0>984.6"},
        {"no ticks once the steps are no longer marked",
         {{Stretch::WINDOW, 0, at("2026/12/01 08:00:00:000")}, {Stretch::UNMARKED, 30 * kMinute, 0}},
         60 * kMinute,
         "08:00@90.0 08:10@240.0 08:20@390.0 [more steps]@540.0"},
        {"nothing on a clock that does not run", window("2026/12/01 08:00:00:000"), 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(marksText(c.stretches, c.span), c.marks) << c.name;
    }
}

// Spans from a second to decades, beginning at odd times, with and without a
// step: every label lies inside the drawing, none overlaps another, and
// there are labels to read.
TEST(ReportAxisTest, LabelsLieInsideTheDrawingAndApart) {
    // Spans run from seven seconds to 7305 days, including one just over a day.
    const Millis spans[] = {7 * kSecond, 59 * kSecond, 10 * kMinute, 61 * kMinute, 23 * kHour,
                            kDay + 1,    6 * kDay,     29 * kDay,    400 * kDay,   7305 * kDay};
    // The starts are midnight, one millisecond before midnight and an uneven time, so ticks rarely
    // fall on the window's start.
    const char* const starts[] = {"2026/12/01 00:00:00:000", "2026/12/01 23:59:59:999", "2026/12/31 08:07:13:250"};
    for (const Millis span : spans) {
        for (const char* start : starts) {
            for (const bool stepped : {false, true}) {
                std::vector<Stretch> stretches = window(start);
                if (stepped) {
                    // The step is drawn a third of the way in, and its clock restarts span/7
                    // before the window's start, so the clock goes back. For a 7-second span the
                    // step is at 2333 ms and the clock goes back to one second before the start.
                    stretches.push_back({Stretch::CLOCK_STEP, span / 3, at(start) - span / 7});
                }
                std::vector<std::pair<double, double>> taken;
                for (const AxisMark& mark : kvreport::axisMarks(stretches, scale(span), kDrawingWidth)) {
                    // Marks without labels take no room, so they are left out of the overlap
                    // check.
                    if (mark.label.empty()) {
                        continue;
                    }
                    // Each label is taken as centred on labelX, so it covers labelX plus or minus
                    // half its width.
                    const double half = kvreport::axisLabelWidth(mark.label) / 2;
                    EXPECT_GE(mark.labelX - half, 0) << mark.label << " of a span of " << span << " from " << start;
                    EXPECT_LE(mark.labelX + half, kDrawingWidth) << mark.label << " of a span of " << span;
                    for (const auto& other : taken) {
                        // Two intervals may touch but not overlap, and each new label is checked
                        // against every earlier one.
                        EXPECT_TRUE(mark.labelX + half <= other.first || mark.labelX - half >= other.second)
                            << mark.label << " overlaps another label, span " << span;
                    }
                    taken.emplace_back(mark.labelX - half, mark.labelX + half);
                }
                // A stepped axis must yield at least three labels, one more than the unstepped
                // minimum of two.
                EXPECT_GE(taken.size(), stepped ? 3u : 2u) << "a span of " << span << " from " << start;
            }
        }
    }
    // Pins the width the checks above rely on: a five-character time label is about 28.8 units
    // wide.
    EXPECT_NEAR(kvreport::axisLabelWidth("09:00"), 28.8, 0.1);
}

TEST(ReportPageTest, EscapingCoversMarkupAndQuotes) {
    // Both quote kinds are escaped, the single quote as a numeric reference.
    EXPECT_EQ(kvreport::escapeHtml("a<b>&\"c\"'d'"), "a&lt;b&gt;&amp;&quot;c&quot;&#39;d&#39;");
}

TEST(ReportTimeTest, OnlyRealCalendarTimesAreRead) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"2028/02/29 23:59:59:999", true},  {"2026/02/29 00:00:00:000", false}, {"2026/04/31 00:00:00:000", false},
        {"2026/12/01 24:00:00:000", false}, {"2026/12/01 08:60:00:000", false}, {"0000/01/01 00:00:00:000", false},
        {"2026-12-01 08:00:00:000", false}, {"2026/12/01 08:00:00.000", false}, {"2026/12/01 08:00:00:00", false},
    };
    // The cases cover a leap day in 2028 but not in 2026, day 31 of a 30-day month, hour 24,
    // minute 60, year zero, wrong separators and a two-digit millisecond field.
    for (const auto& c : cases) {
        EXPECT_EQ(kvreport::parseDateTime(c.text, std::strlen(c.text)).has_value(), c.valid) << c.text;
    }
    // 2028 is a leap year, so 28 February to 1 March is two days.
    EXPECT_EQ(at("2028/03/01 00:00:00:000") - at("2028/02/28 00:00:00:000"), 2 * kDay);
    // Days come first as Nd, then zero-padded hours, minutes and seconds, then three-digit
    // milliseconds after a point.
    EXPECT_EQ(kvreport::formatDuration(2 * kDay + 3 * kHour + 4 * kMinute + 5 * kSecond + 6), "2d 03:04:05.006");
}

}  // namespace
