// The smaller units of kvlnreport: the time axis, the one escaping of the page
// and the reading of times.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kvlnrptaxis.h"
#include "kvlnrpthtml.h"
#include "kvlnrpttime.h"

namespace {

using kvreport::kDay;
using kvreport::kHour;
using kvreport::kMinute;
using kvreport::kSecond;
using kvreport::Millis;

Millis at(const char* time) { return *kvreport::parseDateTime(time, std::strlen(time)); }

std::string labels(Millis start, Millis span) {
    std::string text;
    for (const kvreport::Tick& tick : kvreport::axisTicks(start, span)) {
        text += (text.empty() ? "" : "|") + tick.label + "@" + std::to_string(tick.at);
    }
    return text;
}

TEST(ReportAxisTest, LabelsFallOnRoundTimesThatSuitTheSpan) {
    const struct {
        const char* start;
        Millis span;
        const char* labels;
    } cases[] = {
        {"2026/12/01 08:00:00:400", 33 * kSecond,
         "08:00:05@4600|08:00:10@9600|08:00:15@14600|08:00:20@19600|"
         "08:00:25@24600|08:00:30@29600"},
        {"2026/12/01 08:07:00:000", 50 * kMinute,
         "08:10@180000|08:20@780000|08:30@1380000|08:40@1980000|"
         "08:50@2580000"},
        {"2026/12/01 20:00:00:000", 8 * kHour,
         "12/01 20:00@0|12/01 22:00@7200000|12/02 00:00@14400000|"
         "12/02 02:00@21600000|12/02 04:00@28800000"},
        {"2028/02/27 12:00:00:000", 5 * kDay,
         "2028/02/28@43200000|2028/02/29@129600000|2028/03/01@216000000|"
         "2028/03/02@302400000|2028/03/03@388800000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(labels(at(c.start), c.span), c.labels) << c.start;
    }
    EXPECT_EQ(labels(at("2026/12/01 08:00:00:000"), 0), "");
}

TEST(ReportPageTest, EscapingCoversMarkupAndQuotes) {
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
    for (const auto& c : cases) {
        EXPECT_EQ(kvreport::parseDateTime(c.text, std::strlen(c.text)).has_value(), c.valid) << c.text;
    }
    EXPECT_EQ(at("2028/03/01 00:00:00:000") - at("2028/02/28 00:00:00:000"), 2 * kDay);
    EXPECT_EQ(kvreport::formatDuration(2 * kDay + 3 * kHour + 4 * kMinute + 5 * kSecond + 6), "2d 03:04:05.006");
}

}  // namespace
