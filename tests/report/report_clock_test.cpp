// kvlnreport on histories whose clock jumps: a clock set back, and, with
// --tz, the changes of daylight saving. The page's axis, the figures and the
// messages.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "report_fixture.h"

namespace {

std::string eventLines(const std::vector<std::pair<const char*, const char*>>& events) {
    std::string text;
    for (const auto& event : events) {
        text += std::string(event.first) + "," + event.second + "[web01(192.0.2.10)],\n";
    }
    return text;
}

// The manual page's example: UP 08:00, DOWN 08:30, ICMP SEND 08:10, UP 08:20.
const std::string kSteppedHistory = reportHeader("2026/12/01 08:00:00:000", "2026/12/01 09:00:00:000") +
                                    eventLines({{"2026/12/01 08:00:00:000", "UP            "},
                                                {"2026/12/01 08:30:00:000", "DOWN          "},
                                                {"2026/12/01 08:10:00:000", "ICMP SEND     "},
                                                {"2026/12/01 08:20:00:000", "UP            "}});

// Europe/Berlin's fall-back: DOWN at 02:30 summer time, UP at 02:10 winter time.
const std::string kFallBackHistory = reportHeader("2026/10/25 01:00:00:000", "2026/10/25 04:00:00:000") +
                                     eventLines({{"2026/10/25 01:00:00:000", "UP            "},
                                                 {"2026/10/25 02:30:00:000", "DOWN          "},
                                                 {"2026/10/25 02:10:00:000", "UP            "}});

// Reads the first numeric attribute ` name="..."` of an element. The leading space stops "x" from
// matching the end of a longer attribute name. If the search fails, it records a test failure and
// returns 0 so the caller's checks still run.
double attribute(const std::string& element, const char* name) {
    std::smatch match;
    const std::regex pattern(std::string(" ") + name + "=\"([-0-9.]+)\"");
    EXPECT_TRUE(std::regex_search(element, match, pattern)) << name << " in " << element;
    return match.empty() ? 0 : std::stod(match[1]);
}

// Returns the whole first match of the pattern, or an empty string after recording a failure.
std::string firstMatch(const std::string& page, const std::string& pattern) {
    std::smatch match;
    EXPECT_TRUE(std::regex_search(page, match, std::regex(pattern))) << pattern;
    return match.empty() ? "" : match[0].str();
}

// The axis's labels in their order, each with the place of its mark.
std::vector<std::pair<std::string, double>> axisLabels(const std::string& page) {
    // In ECMAScript regex, `[^]` matches any character, newlines included. The lazy `*?` stops at
    // the first "\n</g>", so only the axis group is taken.
    const std::string axis = firstMatch(page, "<g class=\"axis\">[^]*?\n</g>");
    std::vector<std::pair<std::string, double>> labels;
    // Each tick is a `<line>` with its x1, optionally followed directly by its `<text>` label.
    // Group 1 is the x1 and group 3 is the label text.
    const std::regex mark("<line x1=\"([0-9.]+)\"[^>]*/>(<text[^>]*>([^<]*)</text>)?");
    for (auto it = std::sregex_iterator(axis.begin(), axis.end(), mark); it != std::sregex_iterator(); ++it) {
        // Ticks with no label are skipped, so only labelled marks give entries.
        if ((*it)[3].matched) {
            labels.emplace_back((*it)[3].str(), std::stod((*it)[1]));
        }
    }
    return labels;
}

// On the axis of a clock set back, each stretch shows the times written on
// it, the step is marked with the times before and after, and the outage
// and the poll stand where the axis shows their times.
TEST_F(ReportCommandTest, AClockStepIsDrawnByTheTimesWritten) {
    put("web01.txt", kSteppedHistory);
    const kvtest::RunResult result = report({"--html", "page.html", "web01.txt"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string page = read("page.html");
    const std::vector<std::pair<std::string, double>> labels = axisLabels(page);
    std::vector<std::string> texts;
    for (const auto& label : labels) {
        texts.push_back(label.first);
    }
    EXPECT_EQ(texts,
              (std::vector<std::string>{"08:00", "08:15", "08:30\u219208:10", "08:15", "08:30", "08:45", "09:00"}));
    ASSERT_EQ(labels.size(), 7u);
    // perMinute is measured on the second stretch, from 08:15 to 08:30. The lane shows 30 minutes
    // before the step (08:00 to 08:30) and 50 after it (08:10 to 09:00), so 80 drawn minutes in
    // all.
    const double step = labels[2].second, perMinute = (labels[4].second - labels[3].second) / 15;
    EXPECT_NEAR(labels[1].second - labels[0].second, 15 * perMinute, 0.2) << "both stretches run at one pace";
    // After the step the clock reads 08:10, so 08:15 comes 5 minutes of lane after the step mark.
    EXPECT_NEAR(labels[3].second - step, 5 * perMinute, 0.2) << "08:15 five minutes after the step to 08:10";
    EXPECT_NEAR(labels[6].second, 990, 0.1) << "09:00 at the end of the lane";

    // DOWN is written at 08:30, the moment of the step. UP follows at 08:20 on the new stretch, 10
    // minutes after 08:10, so the rectangle spans 10 minutes from the step.
    const std::string outage = firstMatch(page, "<g class=\"outage-shape\"><rect [^>]*>");
    EXPECT_NEAR(attribute(outage, "x"), step, 0.2) << "DOWN 08:30 at the step";
    EXPECT_NEAR(attribute(outage, "x") + attribute(outage, "width"), step + 10 * perMinute, 0.2) << "UP at 08:20";
    const std::string poll = firstMatch(page, "<rect class=\"poll\" [^>]*>");
    // Polls are drawn in bins, so only the bin's centre is checked, within 2 px of the step.
    EXPECT_NEAR(attribute(poll, "x") + attribute(poll, "width") / 2, step, 2)
        << "ICMP SEND 08:10 at the step, within a bin";
    // The step mark carries a title with both times and a vertical line at the step's x.
    const std::string mark = firstMatch(page, "<g class=\"clock-step\"><title>[^<]*</title><line [^>]*>");
    EXPECT_NE(mark.find("clock step: 2026/12/01 08:30:00:000 to 2026/12/01 08:10:00:000"), std::string::npos);
    EXPECT_NEAR(attribute(mark, "x1"), step, 0.1);
}

TEST_F(ReportCommandTest, ClockStepsWithoutAZoneSuggestOne) {
    put("fall.txt", kFallBackHistory);
    // Without a zone, the window runs 01:00 to 02:30 (1:30) and 02:10 to 04:00 (1:50), which gives
    // 3:20. The backwards outage lasts 0. With Europe/Berlin, 02:30 summer time comes 40 minutes
    // before 02:10 winter time. That makes the window 4:00, leaves no step, and gives up time 200
    // of 240 minutes, 83.33 %.
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> lines;  // expected among the summary's
    } cases[] = {
        {{"fall.txt"},
         {"  window           2026/10/25 01:00:00:000 to 2026/10/25 04:00:00:000, 03:20:00.000",
          "  clock steps      1 (give --tz ZONE if the monitor's clock follows daylight saving)",
          "  1  2026/10/25 02:30:00:000  2026/10/25 02:10:00:000  00:00:00.000  UP"}},
        {{"--tz", "Europe/Berlin", "fall.txt"},
         {"  window           2026/10/25 01:00:00:000 to 2026/10/25 04:00:00:000, 04:00:00.000 (Europe/Berlin)",
          "  clock steps      0", "  1  2026/10/25 02:30:00:000  2026/10/25 02:10:00:000  00:40:00.000  UP"}},
        {{"--tz=Europe/Berlin", "--json", "fall.json", "fall.txt"}, {"  availability     83.33 %"}},
    };
    for (const auto& c : cases) {
        const kvtest::RunResult result = report(c.arguments);
        EXPECT_EQ(result.status, 0) << result.err;
        // Each expected line must appear as a whole line of standard output, in any place.
        const std::vector<std::string> lines = kvtest::lines(result.out);
        for (const std::string& line : c.lines) {
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\nin\n" << result.out;
        }
    }
    // fall.json comes from the third case, the only one that asks for JSON.
    const nlohmann::json json = nlohmann::json::parse(read("fall.json"));
    EXPECT_EQ(json.at("hosts").at(0).at("window").at("zone"), "Europe/Berlin");
    // 4 h is 14,400,000 ms, the real length of the window in the zone, not the 3:20 read off the
    // wall clock.
    EXPECT_EQ(json.at("hosts").at(0).at("window").at("duration_ms"), 4 * 3600 * 1000);
}

// A time that the zone's clocks skip is refused with file and line; a zone
// the database does not hold is a usage error.
TEST_F(ReportCommandTest, TimesAZoneSkipsAndUnknownZonesAreRefused) {
    const struct {
        const char* zone;
        std::string bytes;
        int status;
        std::string message;
    } cases[] = {
        {"Europe/Berlin",
         reportHeader("2026/03/29 01:00:00:000", "2026/03/29 04:00:00:000") +
             eventLines({{"2026/03/29 01:59:59:999", "UP            "}, {"2026/03/29 02:30:00:000", "DOWN          "}}),
         1,
         "bad.txt:4: time 2026/03/29 02:30:00:000 does not exist in Europe/Berlin: its clocks skip from 02:00:00 to "
         "03:00:00"},
        // The same line ends a window whose header leaves its end empty.
        {"Europe/Berlin",
         reportHeader("2026/03/29 01:00:00:000", "") +
             eventLines({{"2026/03/29 01:59:59:999", "UP            "}, {"2026/03/29 02:30:00:000", "DOWN          "}}),
         1,
         "bad.txt:4: time 2026/03/29 02:30:00:000 does not exist in Europe/Berlin: its clocks skip from 02:00:00 to "
         "03:00:00"},
        {"America/New_York",
         reportHeader("2026/03/08 02:00:00:000", "2026/03/08 04:00:00:000") +
             eventLines({{"2026/03/08 03:00:00:000", "UP            "}}),
         1,
         "bad.txt:1: time 2026/03/08 02:00:00:000 does not exist in America/New_York: its clocks skip from "
         "02:00:00 to 03:00:00"},
        {"Mars/Olympus_Mons", reportHeader("2026/03/08 01:00:00:000", "2026/03/08 04:00:00:000"), 2,
         "unknown time zone 'Mars/Olympus_Mons': give a name of the system's zone database (/usr/share/zoneinfo), "
         "such as Europe/Berlin"},
    };
    for (const auto& c : cases) {
        put("bad.txt", c.bytes);
        // A JSON output is requested so the test can check that a refusal writes none.
        const kvtest::RunResult result = report({"--tz", c.zone, "--json", "out.json", "bad.txt"});
        EXPECT_EQ(result.status, c.status) << c.message;
        // Only the first line of standard error is compared, prefixed with the program name.
        EXPECT_EQ(kvtest::lines(result.err).at(0), "kvlnreport: " + c.message);
        EXPECT_FALSE(has("out.json")) << c.message;
    }
}

}  // namespace
