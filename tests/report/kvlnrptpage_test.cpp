// What the page and the summary choose to show: the shapes that stand for
// many short periods, the outages listed, the availability as shown and the
// colour of a day.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvlnrptdayrow.h"
#include "kvlnrptlisted.h"
#include "kvlnrptpercent.h"
#include "kvlnrptruns.h"

namespace {

using kvreport::kDay;
using kvreport::Millis;
using kvreport::Periods;

// Periods from "start+duration" pairs on the running clock.
Periods periods(const std::vector<std::pair<Millis, Millis>>& spans) {
    Periods list;
    for (const auto& span : spans) {
        // Each span becomes one period from its start to start plus duration, both ends giving
        // that value for both of their fields and the last member false; {100, 5} gives a period
        // from 100 to 105.
        list.push_back({{span.first, span.first}, {span.first + span.second, span.first + span.second}, false});
    }
    return list;
}

// Writes each run that drawnRuns returns for the unit as first+count@start/total, joined by
// spaces, so a list with no periods gives an empty string.
std::string runsText(const Periods& list, double unit) {
    std::string text;
    for (const kvreport::Run& run : kvreport::drawnRuns(list, unit)) {
        text += (text.empty() ? "" : " ") + std::to_string(run.first) + "+" + std::to_string(run.count) + "@" +
                std::to_string(run.start) + "/" + std::to_string(run.total);
    }
    return text;
}

// A unit of 10 ms: a period joins the run before it when it begins less than
// 10 ms after that run's drawn end; a run is as long as its periods together.
TEST(ReportRunsTest, PeriodsCloserThanAUnitJoinARunOfTheirTotalLength) {
    // Tracing the drawn-end case: the run starts at 0 with 2 ms, and the period at 8 begins 6 ms
    // after the drawn end of 2, so it joins and makes the run 3 ms long, with its drawn end at 3;
    // the period at 13 begins exactly 10 ms after that and opens a second run, although it is only
    // 4 ms after the last period's end at 9.
    const struct {
        const char* name;
        std::vector<std::pair<Millis, Millis>> spans;
        const char* runs;
    } cases[] = {
        {"none", {}, ""},
        {"apart: a shape each", {{0, 5}, {100, 5}}, "0+1@0/5 1+1@100/5"},
        {"a unit apart exactly: a shape each", {{0, 5}, {15, 5}}, "0+1@0/5 1+1@15/5"},
        {"close: one run", {{0, 2}, {5, 2}, {9, 1}}, "0+3@0/5"},
        {"the drawn end decides, not the last period's", {{0, 2}, {8, 1}, {13, 1}}, "0+2@0/3 2+1@13/1"},
        {"a long period takes the short ones after it", {{0, 100}, {105, 1}, {300, 1}}, "0+2@0/101 2+1@300/1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runsText(periods(c.spans), 10), c.runs) << c.name;
    }
    // Dense periods, a fifth of the time: runs at least a unit apart, each
    // period within a unit of its run, together as long as the periods.
    std::vector<std::pair<Millis, Millis>> dense;
    // A 1 ms period every 5 ms over 100000 ms gives 20000 periods and 20000 ms in all.
    for (Millis at = 0; at < 100000; at += 5) {
        dense.push_back({at, 1});
    }
    // lastEnd starts a unit before 0, so a first run at 0 passes the gap check.
    Millis total = 0, lastEnd = -10;
    for (const kvreport::Run& run : kvreport::drawnRuns(periods(dense), 10)) {
        EXPECT_GE(run.start, lastEnd + 10);
        // The run's last period, at index first + count - 1, ends at 5 * index + 1 and must end no
        // more than a unit after the run's drawn end.
        EXPECT_LE(static_cast<Millis>(5 * (run.first + run.count - 1) + 1), run.start + run.total + 10);
        lastEnd = run.start + run.total;
        total += run.total;
    }
    EXPECT_EQ(total, 20000);
}

// Lays the outages out in time order, with 1000 ms from one end to the next start, so the indices
// are time order, then writes the indices that listedOutages picks.
std::string listedText(const std::vector<Millis>& durations) {
    Periods list;
    Millis at = 0;
    for (const Millis duration : durations) {
        list.push_back({{at, at}, {at + duration, at + duration}, false});
        at += duration + 1000;
    }
    std::string text;
    for (const std::size_t index : kvreport::listedOutages(list)) {
        text += (text.empty() ? "" : " ") + std::to_string(index);
    }
    return text;
}

TEST(ReportListedTest, ManyOutagesListTheTwentyLongestLongestFirst) {
    std::vector<Millis> rising, equal(25, 7), twentyOne;
    for (Millis i = 0; i < 30; ++i) {
        rising.push_back(i * 10 + 1);
    }
    // Index 4 lasts 1 ms and is the one left out; the rest last 50, 51 or 52 ms by i % 3, which
    // gives the expected list: 52 ms at 2, 5 and so on up to 20, then 51 ms at 1, 7 and so on up
    // to 19, then 50 ms at 0, 3 and so on up to 18.
    for (Millis i = 0; i < 21; ++i) {
        twentyOne.push_back(i == 4 ? 1 : 50 + i % 3);
    }
    const struct {
        const char* name;
        std::vector<Millis> durations;
        const char* listed;
    } cases[] = {
        {"a few: all, in time order", {5, 50, 20}, "0 1 2"},
        {"twenty: all, in time order", std::vector<Millis>(20, 3), "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19"},
        {"thirty rising: the last twenty, longest first", rising,
         "29 28 27 26 25 24 23 22 21 20 19 18 17 16 15 14 13 12 11 10"},
        {"twenty-five equal: the first twenty", equal, "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19"},
        {"twenty-one: the shortest left out, equal ones earlier first", twentyOne,
         "2 5 8 11 14 17 20 1 7 10 13 16 19 0 3 6 9 12 15 18"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(listedText(c.durations), c.listed) << c.name;
    }
}

// Rounded down, so that only a history without down time shows 100.00 %.
TEST(ReportPercentTest, AvailabilityIsShownRoundedDown) {
    // 2 of 3 is 66.666... and shows 66.66; 30 days less a second is about 99.99996 % and shows
    // 99.99. The last two cases reach 2^62 ms observed.
    const struct {
        Millis up, observed;
        const char* text;
    } cases[] = {
        {0, 0, "unknown"},
        {5000, 5000, "100.00 %"},
        {30 * kDay - 1000, 30 * kDay, "99.99 %"},
        {2, 3, "66.66 %"},
        {1, 3, "33.33 %"},
        {9999, 10000, "99.99 %"},
        {0, 7, "0.00 %"},
        {(Millis(1) << 62) - 1, Millis(1) << 62, "99.99 %"},
        {Millis(1) << 61, Millis(1) << 62, "50.00 %"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kvreport::availabilityText(c.up, c.observed), c.text) << c.up << " of " << c.observed;
    }
}

TEST(ReportDayRowTest, ADayIsColouredByItsAvailabilityAndTellsItsFigures) {
    // 23 is the length of the date-time text.
    const Millis day = *kvreport::parseDateTime("2026/12/01 00:00:00:000", 23);
    // As the titles show, the four figures are time of unknown status, up time, down time and
    // outages begun; availability is up over up plus down, so a half-unknown day with no up time
    // shows 0.00 %, while a fully unknown day shows none.
    const struct {
        kvreport::DayFigures figures;
        const char* cssClass;
        const char* title;
    } cases[] = {
        {{0, kDay, 0, 0}, "day-full", "2026/12/01: availability 100.00 %, down 00:00:00.000, 0 outages began"},
        {{0, kDay - 1000, 1000, 1}, "day-high", "2026/12/01: availability 99.99 %, down 00:00:01.000, 1 outage began"},
        {{0, 99, 1, 1}, "day-high", "2026/12/01: availability 99.00 %, down 00:00:00.001, 1 outage began"},
        {{0, 989, 11, 2}, "day-mid", "2026/12/01: availability 98.90 %, down 00:00:00.011, 2 outages began"},
        {{0, 9, 1, 1}, "day-mid", "2026/12/01: availability 90.00 %, down 00:00:00.001, 1 outage began"},
        {{kDay / 2, 0, kDay / 2, 1},
         "day-low",
         "2026/12/01: availability 0.00 %, down 12:00:00.000, 1 outage began, status unknown 12:00:00.000"},
        {{kDay, 0, 0, 0},
         "day-unknown",
         "2026/12/01: availability unknown, down 00:00:00.000, 0 outages began, status unknown 1d 00:00:00.000"},
    };
    // The cases bound the classes: 99.00 % is still day-high, 98.90 % and 90.00 % are day-mid,
    // 0.00 % is day-low, and 100.00 % gives day-full.
    for (const auto& c : cases) {
        EXPECT_STREQ(kvreport::dayClass(c.figures), c.cssClass) << c.title;
        EXPECT_EQ(kvreport::dayTitle(day, c.figures), c.title);
    }
}

}  // namespace
