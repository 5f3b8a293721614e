// What the fleet page decides by itself: how a target reads, the ranking's
// target and budget, names cut for a lane, and when the grid of days shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvlnrptfleettables.h"
#include "kvlnrptgrid.h"
#include "kvlnrptlanes.h"
#include "kvlnrpttarget.h"

namespace {

using kvreport::kDay;
using kvreport::kHour;
using kvreport::Millis;

TEST(ReportFleetPageTest, ATargetReadsAsThePercentGiven) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {999000, "99.9 %"}, {999990, "99.999 %"},  {1000000, "100 %"},    {990000, "99 %"},
        {0, "0 %"},         {999999, "99.9999 %"}, {500001, "50.0001 %"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kvreport::targetText({c.first}), c.second) << c.first;
    }
}

kvreport::HostFigures host(const std::string& name, Millis up, Millis down) {
    kvreport::HostFigures figures;
    figures.name = name;
    figures.up = up;
    figures.down = down;
    return figures;
}

// The cells of the ranking's rows after the host's link, as "a|b|c".
std::vector<std::string> rankingRows(const std::string& table) {
    std::vector<std::string> rows;
    for (std::size_t row = table.find("<tr><td"); row != std::string::npos; row = table.find("<tr><td", row + 1)) {
        std::string cells;
        const std::size_t end = table.find("</tr>", row);
        for (std::size_t cell = table.find("<td", row); cell < end; cell = table.find("<td", cell + 1)) {
            const std::size_t text = table.find('>', cell) + 1;
            cells += (cells.empty() ? "" : "|") + table.substr(text, table.find("</td>", text) - text);
        }
        rows.push_back(cells);
    }
    return rows;
}

// 99.9 % of 1000 s allows 1 s down: met at 1 s, missed beyond; a host never
// observed neither meets nor misses it. Without a target, no such columns.
TEST(ReportFleetPageTest, TheRankingShowsTheTargetMetOrMissedAndTheBudget) {
    kvreport::Fleet fleet;
    fleet.hosts = {host("met.txt", 999000, 1000), host("missed.txt", 997500, 2500), host("idle.txt", 0, 0)};
    EXPECT_EQ(kvreport::rankingTable(fleet).find("target"), std::string::npos);
    fleet.target = kvreport::Target{999000};
    const std::string table = kvreport::rankingTable(fleet);
    EXPECT_NE(table.find("<th>target 99.9 %</th><th>budget</th>"), std::string::npos);
    EXPECT_EQ(rankingRows(table),
              (std::vector<std::string>{
                  "1|<a href=\"#host-2\">missed.txt</a>|99.75 %|00:00:02.500|0|00:00:00.000|missed|used 00:00:02.500 "
                  "of 00:00:01.000, exceeded by 00:00:01.500",
                  "2|<a href=\"#host-1\">met.txt</a>|99.90 %|00:00:01.000|0|00:00:00.000|met|used 00:00:01.000 of "
                  "00:00:01.000",
                  "3|<a href=\"#host-3\">idle.txt</a>|unknown|00:00:00.000|0|00:00:00.000|not judged|status never "
                  "observed"}));
}

// The start and the end of a long name stay, the middle gives way to an
// ellipsis; a character of several bytes is never cut.
TEST(ReportFleetPageTest, LongNamesAreCutInTheMiddle) {
    const std::string e = "\xc3\xa9";  // é
    const struct {
        std::string name, shown;
    } cases[] = {
        {"web01.txt", "web01.txt"},
        {std::string(34, 'a'), std::string(34, 'a')},
        {"fleet/hosts/2026-12/web01.txt web010(192.0.2.100)", "fleet/hosts/2\xe2\x80\xa6 web010(192.0.2.100)"},
        {std::string(12, 'a') + e + std::string(40, 'b') + e,
         std::string(12, 'a') + "\xe2\x80\xa6" + std::string(18, 'b') + e},
        {std::string(11, 'a') + e + std::string(40, 'b'),
         std::string(11, 'a') + e + "\xe2\x80\xa6" + std::string(20, 'b')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kvreport::shortName(c.name), c.shown) << c.name;
    }
}

// A host whose window spans from..to days after 2026/12/01 00:00, with its
// row of days.
kvreport::HostFigures spanning(Millis from, Millis to) {
    const Millis day = *kvreport::parseDateTime("2026/12/01 00:00:00:000", 23);
    kvreport::HostModel model("h.txt", day + from, day + to);
    model.add(day + from, CKvTraceEvent::EVENT_HOST_DOWN);
    return model.finish();
}

TEST(ReportFleetPageTest, TheGridOfDaysShowsForTwoDaysToTwoMonths) {
    const struct {
        const char* name;
        std::vector<std::pair<Millis, Millis>> windows;
        const char* expected;  // found in the grid's markup; "" for no grid
    } cases[] = {
        {"a day", {{0, kDay}, {kHour, kDay + kHour}}, ""},
        {"two days", {{0, 2 * kDay}, {kHour, 2 * kDay}}, "<table class=\"day-grid\">"},
        {"two months", {{0, 62 * kDay - 1}, {0, kDay}}, "<th class=\"month\" colspan=\"31\"><span>2026/12</span></th>"},
        {"more", {{0, 63 * kDay - 1}, {0, kDay}}, "the period touches 63 days, more than the 62 a grid shows"},
    };
    for (const auto& c : cases) {
        kvreport::Fleet fleet;
        for (const auto& window : c.windows) {
            fleet.hosts.push_back(spanning(window.first, window.second));
        }
        const std::string grid = kvreport::dayGrid(fleet);
        if (*c.expected == '\0') {
            EXPECT_EQ(grid, "") << c.name;
        } else {
            EXPECT_NE(grid.find(c.expected), std::string::npos) << c.name << "\n" << grid.substr(0, 600);
        }
    }
}

}  // namespace
