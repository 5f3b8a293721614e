// The availability model as a table: event sequences and the figures they give.
#include "kvlnrptmodel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kvlnrpttext.h"

namespace {

using kvreport::Event;
using kvreport::formatDuration;
using kvreport::HostFigures;
using kvreport::HostModel;
using kvreport::Millis;

const Event P = CKvTraceEvent::EVENT_POLL;
const Event U = CKvTraceEvent::EVENT_HOST_UP;
const Event D = CKvTraceEvent::EVENT_HOST_DOWN;
const Event LU = CKvTraceEvent::EVENT_LINK_UP;
const Event LD = CKvTraceEvent::EVENT_LINK_DOWN;
const Event AR = CKvTraceEvent::EVENT_AUTO_RECOVERY;

struct Step {
    const char* time;
    Event event;
};

struct ModelCase {
    const char* name;
    const char* from;
    const char* to;
    std::vector<Step> steps;
    // unknown/up/down, availability, outages, mean time to recover, polls and
    // their longest gap, link-down periods and their total, auto recoveries,
    // clock steps
    const char* figures;
};

Millis at(const char* time) { return *kvreport::parseDateTime(time, std::strlen(time)); }

std::string periodsText(const kvreport::Periods& periods) {
    std::string text;
    for (const kvreport::Period& period : periods) {
        text += " " + period.start.text().substr(11) + "-" + period.end.text().substr(11) +
                (period.ongoing ? " ongoing" : "");
    }
    return "[" + (text.empty() ? "" : text.substr(1)) + "]";
}

std::string figuresText(const HostFigures& f) {
    const std::optional<Millis> recover = f.meanTimeToRecover();
    return formatDuration(f.unknown) + "/" + formatDuration(f.up) + "/" + formatDuration(f.down) + " " +
           kvreport::availabilityText(f) + " outages " + periodsText(f.outages) + " mttr " +
           (recover ? formatDuration(*recover) : "-") + " polls " + std::to_string(f.polls) + " gap " +
           formatDuration(f.longestPollGap) + " link " + std::to_string(f.linkDowns.size()) + " " +
           formatDuration(f.linkDownTotal()) + " ar " + std::to_string(f.autoRecoveries) + " steps " +
           std::to_string(f.clockSteps);
}

HostFigures run(const ModelCase& c) {
    HostModel model("h", at(c.from), at(c.to));
    for (const Step& step : c.steps) {
        model.add(at(step.time), step.event);
    }
    return model.finish();
}

const char kFrom[] = "2026/12/01 08:00:00:000";
const char kTo[] = "2026/12/01 09:00:00:000";

TEST(ReportModelTest, EventSequencesGiveTheirFigures) {
    const ModelCase cases[] = {
        {"no event: nothing observed",
         kFrom,
         kTo,
         {},
         "01:00:00.000/00:00:00.000/00:00:00.000 unknown outages [] mttr - polls 0 gap 01:00:00.000 "
         "link 0 00:00:00.000 ar 0 steps 0"},
        {"unknown until the first UP",
         kFrom,
         kTo,
         {{"2026/12/01 08:10:00:000", U}},
         "00:10:00.000/00:50:00.000/00:00:00.000 100.00 % outages [] mttr - polls 0 gap 01:00:00.000 "
         "link 0 00:00:00.000 ar 0 steps 0"},
        {"a DOWN out of unknown starts an outage",
         kFrom,
         kTo,
         {{"2026/12/01 08:15:00:000", D}, {"2026/12/01 08:45:00:000", U}},
         "00:15:00.000/00:15:00.000/00:30:00.000 33.33 % outages [08:15:00:000-08:45:00:000] mttr "
         "00:30:00.000 polls 0 gap 01:00:00.000 link 0 00:00:00.000 ar 0 steps 0"},
        {"an outage open at the end is ongoing to the window's end",
         kFrom,
         kTo,
         {{"2026/12/01 08:00:00:000", U}, {"2026/12/01 08:30:00:000", D}},
         "00:00:00.000/00:30:00.000/00:30:00.000 50.00 % outages [08:30:00:000-09:00:00:000 ongoing] mttr - "
         "polls 0 gap 01:00:00.000 link 0 00:00:00.000 ar 0 steps 0"},
        {"repeated DOWNs start no new outage",
         kFrom,
         kTo,
         {{"2026/12/01 08:00:00:000", U},
          {"2026/12/01 08:10:00:000", D},
          {"2026/12/01 08:20:00:000", D},
          {"2026/12/01 08:40:00:000", U},
          {"2026/12/01 08:50:00:000", D},
          {"2026/12/01 08:50:00:100", U}},
         "00:00:00.000/00:29:59.900/00:30:00.100 49.99 % outages [08:10:00:000-08:40:00:000 "
         "08:50:00:000-08:50:00:100] mttr 00:15:00.050 polls 0 gap 01:00:00.000 link 0 00:00:00.000 ar 0 steps 0"},
        {"UP without DOWN ends nothing",
         kFrom,
         kTo,
         {{"2026/12/01 08:00:00:000", U}, {"2026/12/01 08:20:00:000", U}},
         "00:00:00.000/01:00:00.000/00:00:00.000 100.00 % outages [] mttr - polls 0 gap 01:00:00.000 "
         "link 0 00:00:00.000 ar 0 steps 0"},
        {"a clock step counts as no time",
         kFrom,
         kTo,
         {{"2026/12/01 08:00:00:000", U},
          {"2026/12/01 08:30:00:000", D},
          {"2026/12/01 08:10:00:000", P},
          {"2026/12/01 08:20:00:000", U}},
         "00:00:00.000/01:10:00.000/00:10:00.000 87.50 % outages [08:30:00:000-08:20:00:000] mttr 00:10:00.000 "
         "polls 1 gap 00:50:00.000 link 0 00:00:00.000 ar 0 steps 1"},
        {"an outage across midnight and the new year",
         "2026/12/31 23:00:00:000",
         "2027/01/01 01:00:00:000",
         {{"2026/12/31 23:00:00:000", U}, {"2026/12/31 23:50:00:000", D}, {"2027/01/01 00:20:00:000", U}},
         "00:00:00.000/01:30:00.000/00:30:00.000 75.00 % outages [23:50:00:000-00:20:00:000] mttr 00:30:00.000 "
         "polls 0 gap 02:00:00.000 link 0 00:00:00.000 ar 0 steps 0"},
        {"an outage across a month's end",
         "2026/04/30 23:59:59:000",
         "2026/05/01 00:00:01:000",
         {{"2026/04/30 23:59:59:000", U}, {"2026/04/30 23:59:59:500", D}, {"2026/05/01 00:00:00:250", U}},
         "00:00:00.000/00:00:01.250/00:00:00.750 62.50 % outages [23:59:59:500-00:00:00:250] mttr 00:00:00.750 "
         "polls 0 gap 00:00:02.000 link 0 00:00:00.000 ar 0 steps 0"},
        {"29 February in a leap year",
         "2028/02/28 12:00:00:000",
         "2028/03/01 12:00:00:000",
         {{"2028/02/28 12:00:00:000", D}, {"2028/03/01 12:00:00:000", U}},
         "00:00:00.000/00:00:00.000/2d 00:00:00.000 0.00 % outages [12:00:00:000-12:00:00:000] mttr "
         "2d 00:00:00.000 polls 0 gap 2d 00:00:00.000 link 0 00:00:00.000 ar 0 steps 0"},
        {"no 29 February in a common year",
         "2026/02/28 12:00:00:000",
         "2026/03/01 12:00:00:000",
         {{"2026/02/28 12:00:00:000", D}, {"2026/03/01 12:00:00:000", U}},
         "00:00:00.000/00:00:00.000/1d 00:00:00.000 0.00 % outages [12:00:00:000-12:00:00:000] mttr "
         "1d 00:00:00.000 polls 0 gap 1d 00:00:00.000 link 0 00:00:00.000 ar 0 steps 0"},
        {"the longest poll gap counts the window's edges",
         kFrom,
         kTo,
         {{"2026/12/01 08:10:00:000", P}, {"2026/12/01 08:15:00:000", P}, {"2026/12/01 08:20:00:000", P}},
         "01:00:00.000/00:00:00.000/00:00:00.000 unknown outages [] mttr - polls 3 gap 00:40:00.000 "
         "link 0 00:00:00.000 ar 0 steps 0"},
        {"link-down periods and automatic recoveries",
         kFrom,
         kTo,
         {{"2026/12/01 08:10:00:000", LD},
          {"2026/12/01 08:15:00:000", LD},
          {"2026/12/01 08:30:00:000", LU},
          {"2026/12/01 08:35:00:000", AR},
          {"2026/12/01 08:40:00:000", LU},
          {"2026/12/01 08:50:00:000", LD}},
         "01:00:00.000/00:00:00.000/00:00:00.000 unknown outages [] mttr - polls 0 gap 01:00:00.000 "
         "link 2 00:30:00.000 ar 1 steps 0"},
        {"availability is rounded down to two decimals",
         kFrom,
         kTo,
         {{"2026/12/01 08:00:00:000", U}, {"2026/12/01 08:40:00:000", D}},
         "00:00:00.000/00:40:00.000/00:20:00.000 66.66 % outages [08:40:00:000-09:00:00:000 ongoing] mttr - "
         "polls 0 gap 01:00:00.000 link 0 00:00:00.000 ar 0 steps 0"},
    };
    for (const ModelCase& c : cases) {
        EXPECT_EQ(figuresText(run(c)), c.figures) << c.name;
    }
}

// Per day: "date up/down/unknown outages", days apart by "|".
std::string daysText(const HostFigures& f) {
    std::string text;
    for (std::size_t i = 0; i < f.days.days.size(); ++i) {
        const kvreport::DayFigures& day = f.days.days[i];
        text += (i > 0 ? "|" : "") +
                kvreport::formatDateTime(f.days.firstDay + Millis(i) * kvreport::kDay).substr(5, 5) + " " +
                formatDuration(day.up) + "/" + formatDuration(day.down) + "/" + formatDuration(day.unknown) + " " +
                std::to_string(day.outages);
    }
    return text;
}

// The time of each kind falls on the calendar days it passed on, whole days
// and parts alike; windows too short or too long for a row keep no day.
TEST(ReportModelTest, EachKindOfTimeFallsOnItsDays) {
    const ModelCase cases[] = {
        {"an outage over two midnights",
         "2026/12/01 12:00:00:000",
         "2026/12/04 06:00:00:000",
         {{"2026/12/01 18:00:00:000", U}, {"2026/12/02 23:00:00:000", D}, {"2026/12/04 01:00:00:000", U}},
         "12/01 06:00:00.000/00:00:00.000/06:00:00.000 0|12/02 23:00:00.000/01:00:00.000/00:00:00.000 1|"
         "12/03 00:00:00.000/1d 00:00:00.000/00:00:00.000 0|12/04 05:00:00.000/01:00:00.000/00:00:00.000 0"},
        {"every outage counts on the day it began",
         "2026/12/01 00:00:00:000",
         "2026/12/03 00:00:00:000",
         {{"2026/12/01 01:00:00:000", D},
          {"2026/12/01 02:00:00:000", U},
          {"2026/12/01 03:00:00:000", D},
          {"2026/12/01 03:00:00:000", D},
          {"2026/12/02 00:00:00:000", U},
          {"2026/12/02 23:59:59:999", D}},
         "12/01 01:00:00.000/22:00:00.000/01:00:00.000 2|12/02 23:59:59.999/00:00:00.001/00:00:00.000 1|"
         "12/03 00:00:00.000/00:00:00.000/00:00:00.000 0"},
        {"time stepped back onto an earlier day counts there again",
         "2026/12/01 00:00:00:000",
         "2026/12/03 00:00:00:000",
         {{"2026/12/01 00:00:00:000", U}, {"2026/12/02 12:00:00:000", D}, {"2026/12/01 23:00:00:000", P}},
         "12/01 1d 00:00:00.000/01:00:00.000/00:00:00.000 0|12/02 12:00:00.000/1d 00:00:00.000/00:00:00.000 1|"
         "12/03 00:00:00.000/00:00:00.000/00:00:00.000 0"},
    };
    for (const ModelCase& c : cases) {
        EXPECT_EQ(daysText(run(c)), c.figures) << c.name;
    }
    const struct {
        const char* from;
        const char* to;
        std::size_t days;
    } windows[] = {
        {"2026/12/01 00:00:00:000", "2026/12/02 23:59:59:999", 0},
        {"2026/12/01 00:00:00:000", "2026/12/03 00:00:00:000", 3},
        {"2016/12/01 00:00:00:000", "2026/12/08 23:59:59:999", 3660},
        {"2016/12/01 00:00:00:000", "2026/12/09 00:00:00:000", 0},
    };
    for (const auto& w : windows) {
        EXPECT_EQ(run({"", w.from, w.to, {}, ""}).days.days.size(), w.days) << w.from << " to " << w.to;
    }
}

// Ten thousand years forward and back, again and again: the running clock
// stops at its limit instead of overflowing, and the times still add up.
TEST(ReportModelTest, AClockSteppingBetweenFarYearsStaysInRange) {
    const char* const times[] = {"0001/01/01 00:00:00:000", "9999/12/31 23:59:59:999"};
    HostModel model("h", at(times[0]), at(times[1]));
    for (int i = 0; i < 40000; ++i) {
        model.add(at(times[i % 2]), i % 3 == 0 ? D : U);
    }
    const HostFigures figures = model.finish();
    EXPECT_EQ(figures.unknown + figures.up + figures.down, figures.span);
    EXPECT_EQ(figures.clockSteps, 19999u);
    EXPECT_EQ(figures.span, Millis(1) << 62);
}

}  // namespace
