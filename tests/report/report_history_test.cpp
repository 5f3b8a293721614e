// Long generated histories, thousands of short outages each, reported with
// every output: the page paints each lane in the share of time of each
// state, its row of days adds up to the figures, and the page, the summary
// and the CSV list the outages as the JSON holds them.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kvlnrpttime.h"
#include "report_fixture.h"

namespace {

using Json = nlohmann::json;

// The start tags that begin with prefix, in the part of page from begin to end.
std::vector<std::string> tags(const std::string& page, const std::string& prefix, const std::string& begin = "",
                              const std::string& end = "") {
    // An empty begin finds position 0 and an empty end reaches the page's size; a begin that is
    // absent yields npos, which leaves the range empty, and an absent end runs it to the page's
    // end.
    const std::size_t from = page.find(begin), to = end.empty() ? page.size() : page.find(end, from);
    std::vector<std::string> found;
    for (std::size_t at = page.find(prefix, from); at < to; at = page.find(prefix, at + 1)) {
        // Each tag is cut up to and including its first '>'.
        found.push_back(page.substr(at, page.find('>', at) - at + 1));
    }
    return found;
}

std::string attribute(const std::string& tag, const std::string& name) {
    // Adding 3 steps over the blank, the '=' and the opening quote; in `<rect x="5"` the find
    // gives 5 and the value starts at 9.
    const std::size_t at = tag.find(" " + name + "=\"") + name.size() + 3;
    return tag.substr(at, tag.find('"', at) - at);
}

struct Span {
    double from, to;
};

std::vector<Span> spans(const std::vector<std::string>& rects) {
    std::vector<Span> list;
    for (const std::string& rect : rects) {
        const double x = std::stod(attribute(rect, "x"));
        // Each rect becomes the span from x to x plus width on the drawing's horizontal axis.
        list.push_back({x, x + std::stod(attribute(rect, "width"))});
    }
    return list;
}

// The length that a union of spans covers inside the span within.
double covered(std::vector<Span> list, Span within) {
    // Walking the spans by start, reached marks how far is already counted, so overlaps count
    // once. For [0,4] and [2,6] within [1,5]: the first adds 4-1=3 and reached becomes 4; the
    // second runs from max(2,4)=4 to min(6,5)=5 and adds 1, for a total of 4.
    std::sort(list.begin(), list.end(), [](const Span& a, const Span& b) { return a.from < b.from; });
    double length = 0, reached = within.from;
    for (const Span& span : list) {
        const double from = std::max(span.from, reached), to = std::min(span.to, within.to);
        if (to > from) {
            length += to - from;
            reached = to;
        }
    }
    return length;
}

// Only the first span is measured, because the up and unknown lanes are each read as one rect.
double lengthOf(const std::vector<Span>& list) { return list.empty() ? 0 : list[0].to - list[0].from; }

// "1d 02:03:04.005" as milliseconds.
long long millis(const std::string& duration) {
    long long days = 0, hours, minutes, seconds, ms;
    const char* text = duration.c_str();
    if (duration.find('d') != std::string::npos) {
        // stoll reads the leading digits and stops at 'd', and the clock part is then read from
        // just after the blank.
        days = std::stoll(duration);
        text = std::strchr(text, ' ') + 1;
    }
    std::sscanf(text, "%lld:%lld:%lld.%lld", &hours, &minutes, &seconds, &ms);
    // "1d 02:03:04.005" gives ((24+2)*60+3)*60+4 = 93784 s, which is 93784005 ms.
    return (((days * 24 + hours) * 60 + minutes) * 60 + seconds) * 1000 + ms;
}

// Painted share of each state, in units of the drawing, against the figures.
void checkLanes(const std::string& page, const Json& host) {
    // The first link-up rect is taken as the whole lane, and its width over the window's duration
    // converts milliseconds into drawing units.
    const Span lane = spans(tags(page, "<rect class=\"link-up\""))[0];
    const double width = lane.to - lane.from, span = host["window"]["duration_ms"];
    const auto status = [&page](const char* kind) {
        // Only rects between the "status-lane" and "link-lane" marks count as status shapes.
        return spans(tags(page, std::string("<rect class=\"") + kind + "\"", "status-lane", "link-lane"));
    };
    const std::vector<Span> down = status("outage"), up = status("up"), unknown = status("unknown");
    const double painted = covered(down, lane);
    EXPECT_NEAR(painted, width * host["down_ms"].get<double>() / span, 1.0);
    // Outage rects can lie over the up and unknown rects, so the red length inside each is
    // subtracted before comparing, with a tolerance of one drawing unit.
    EXPECT_NEAR(lengthOf(up) - covered(down, up.at(0)), width * host["up_ms"].get<double>() / span, 1.0);
    EXPECT_NEAR(lengthOf(unknown) - (unknown.empty() ? 0 : covered(down, unknown[0])),
                width * host["unknown_ms"].get<double>() / span, 1.0);
    EXPECT_NEAR(covered(spans(tags(page, "<rect class=\"link-down\"")), lane),
                width * host["link_down"]["total_ms"].get<double>() / span, 1.0);
    // A timeline of shapes a unit wide each would be mostly red.
    EXPECT_GT(host["outages"]["count"].get<double>(), width);
}

// One cell per calendar day of the window; the cells' down time and outages
// add up to the figures; each is coloured by its availability.
void checkDays(const std::string& page, const Json& host) {
    const std::vector<std::string> cells = tags(page, "<span class=\"day ");
    const long long firstDay = *kvreport::parseDateTime(host["window"]["from"]["time"].get<std::string>().c_str(), 23);
    const long long lastDay = *kvreport::parseDateTime(host["window"]["to"]["time"].get<std::string>().c_str(), 23);
    // Dividing both ends by kDay gives day indices, so a window from one day into the next expects
    // 2 cells.
    EXPECT_EQ(cells.size(), static_cast<std::size_t>(lastDay / kvreport::kDay - firstDay / kvreport::kDay + 1));
    long long down = 0, outages = 0;
    for (const std::string& cell : cells) {
        const std::string title = attribute(cell, "title");
        double percent;
        long long began;
        char duration[32];
        // %*10s skips the date, and %31[^,] reads the down time up to the comma, leaving room for
        // the terminator in the 32-byte buffer; the result is 3 only when all three values were
        // read.
        ASSERT_EQ(std::sscanf(title.c_str(), "%*10s: availability %lf %%, down %31[^,], %lld outage", &percent,
                              duration, &began),
                  3)
            << title;
        down += millis(duration);
        outages += began;
        // The thresholds are checked from the top, so 99.5 gives day-high, 95 gives day-mid and
        // 89.9 gives day-low.
        const char* expected = percent == 100  ? "day-full"
                               : percent >= 99 ? "day-high"
                               : percent >= 90 ? "day-mid"
                                               : "day-low";
        EXPECT_EQ(attribute(cell, "class"), std::string("day ") + expected) << title;
    }
    // Each cell's down time is parsed to whole milliseconds, so the sum must equal the host figure
    // exactly.
    EXPECT_EQ(down, host["down_ms"].get<long long>());
    EXPECT_EQ(outages, host["outages"]["count"].get<long long>());
}

std::vector<long long> longestDurations(const Json& host) {
    std::vector<long long> durations;
    for (const Json& outage : host["outages"]["list"]) {
        durations.push_back(outage["duration_ms"]);
    }
    // A stable descending sort followed by resize(20) keeps the 20 longest; with fewer than 20
    // outages, resize would pad with zeros.
    std::stable_sort(durations.begin(), durations.end(), std::greater<long long>());
    durations.resize(20);
    return durations;
}

// The page's table and the summary's list the 20 longest and say how many
// there were.
void checkListed(const std::string& page, const std::string& summary, const Json& host) {
    const std::string count = std::to_string(host["outages"]["count"].get<long long>());
    EXPECT_NE(page.find("<caption>The 20 longest of " + count + " outages, longest first;"), std::string::npos);
    EXPECT_NE(summary.find("\n  the 20 longest of " + count + " outages, longest first"), std::string::npos);
    std::vector<long long> onPage, inSummary;
    const std::size_t table = page.find("<tbody>", page.find("<table class=\"outages\">"));
    for (std::size_t row = page.find("<tr>", table); row < page.find("</tbody>", table);
         row = page.find("<tr>", row + 1)) {
        std::size_t cell = row;
        // Stepping over four "<td" openings from the row start lands on the fourth cell, whose
        // text is read as a duration.
        for (int i = 0; i < 4; ++i) {
            cell = page.find("<td", cell + 1);
        }
        cell = page.find('>', cell) + 1;
        onPage.push_back(millis(page.substr(cell, page.find('<', cell) - cell)));
    }
    // The summary is read from its column heading "  #  " on, and outage rows are those naming UP
    // or ongoing.
    for (const std::string& line : kvtest::lines(summary.substr(summary.find("  #  ")))) {
        if (line.find("  UP") != std::string::npos || line.find("  ongoing") != std::string::npos) {
            // The last '.' in the row is taken as the duration's, so 8 characters before it plus 4
            // give hh:mm:ss.mmm, as in "00:00:40.000".
            inSummary.push_back(millis(line.substr(line.rfind('.') - 8, 12)));
        }
    }
    EXPECT_EQ(onPage, longestDurations(host));
    EXPECT_EQ(inSummary, longestDurations(host));
}

// A row per outage, as the JSON lists them.
void checkCsv(const std::string& csv, const Json& host) {
    // Rows end in CRLF, and the incident field is expected empty for this single host.
    std::string expected = "host,start,end,duration_ms,ended,began,incident\r\n";
    for (const Json& outage : host["outages"]["list"]) {
        expected += host["name"].get<std::string>() + "," + outage["start"]["time"].get<std::string>() + "," +
                    outage["end"]["time"].get<std::string>() + "," +
                    std::to_string(outage["duration_ms"].get<long long>()) + "," + outage["ended"].get<std::string>() +
                    "," + outage["began"].get<std::string>() + ",\r\n";
    }
    EXPECT_EQ(csv, expected);
}

TEST_F(ReportCommandTest, LongHistoriesArePaintedAndListedTrueToTheirFigures) {
    // Two generated runs, each given by its seed, record count and poll interval.
    const struct {
        const char* seed;
        const char* records;
        const char* pollInterval;
    } histories[] = {{"5", "150000", "60"}, {"9", "300000", "15"}};
    for (const auto& h : histories) {
        SCOPED_TRACE(std::string("seed ") + h.seed);
        const std::string name = std::string("web01-") + h.seed + ".txt";
        generateHistory({"-n", h.records, "--seed", h.seed, "--poll-interval", h.pollInterval, "--hosts",
                         "web01=192.0.2.10", "-o", "trc/KvPinger#1.trc"});
        scanHistory(name);
        const kvtest::RunResult result =
            report({"--html", "page.html", "--json", "report.json", "--csv", "outages.csv", name});
        ASSERT_EQ(result.status, 0) << result.err;
        // The scan yields a single host, so only the first entry is checked.
        const Json host = Json::parse(read("report.json"))["hosts"][0];
        // More than 1000 outages keeps the count above the lane's width, which checkLanes relies
        // on.
        ASSERT_GT(host["outages"]["count"], 1000);
        ASSERT_EQ(host["clock_steps"], 0);
        const std::string page = read("page.html");
        checkLanes(page, host);
        checkDays(page, host);
        checkListed(page, result.out, host);
        checkCsv(read("outages.csv"), host);
    }
}

}  // namespace
