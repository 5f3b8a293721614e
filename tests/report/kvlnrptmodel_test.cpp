// The availability model as a table: event sequences and the figures they give.
#include "kvlnrptmodel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kvlnrpttext.h"
#include "kvlnrptzone.h"

namespace {

using kvreport::Event;
using kvreport::formatDuration;
using kvreport::HostFigures;
using kvreport::HostModel;
using kvreport::kMinute;
using kvreport::Millis;

// Short names for the events, so each table row reads as a time and a letter.
const Event P = CKvTraceEvent::EVENT_POLL;
const Event U = CKvTraceEvent::EVENT_HOST_UP;
const Event D = CKvTraceEvent::EVENT_HOST_DOWN;
const Event LU = CKvTraceEvent::EVENT_LINK_UP;
const Event LD = CKvTraceEvent::EVENT_LINK_DOWN;
const Event AR = CKvTraceEvent::EVENT_AUTO_RECOVERY;

// One line of a host's trace: the time as written and its event. Events are fed in table order,
// not sorted by time.
struct Step {
    const char* time;
    Event event;
};

// A case for the model: the window from..to as written, the steps in file order, and the expected
// figures as one line of text.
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

// Parses a written time using its own length. The result is dereferenced unchecked, so every
// literal in these tables must parse.
Millis at(const char* time) { return *kvreport::parseDateTime(time, std::strlen(time)); }

// "[08:10:00:000-08:40:00:000 <08:20:00:000-08:30:00:000 ongoing]", "<"
// marking a period that began before the report's period.
std::string periodsText(const kvreport::Periods& periods) {
    // Each period is shown as start-end without the date: substr(11) turns "2026/12/01
    // 08:10:00:000" into "08:10:00:000". The leading space is dropped, so an empty list gives
    // "[]".
    std::string text;
    for (const kvreport::Period& period : periods) {
        text += " " + std::string(period.beganBefore ? "<" : "") + period.start.text().substr(11) + "-" +
                period.end.text().substr(11) + (period.ongoing ? " ongoing" : "");
    }
    return "[" + (text.empty() ? "" : text.substr(1)) + "]";
}

// Flattens the figures into one line. A missing mean time to recover shows as "-". The cases show
// which outages leave it out: those still ongoing at the end and those that began before the
// period.
std::string figuresText(const HostFigures& f) {
    const std::optional<Millis> recover = f.meanTimeToRecover();
    return formatDuration(f.unknown) + "/" + formatDuration(f.up) + "/" + formatDuration(f.down) + " " +
           kvreport::availabilityText(f) + " outages " + periodsText(f.outages) + " mttr " +
           (recover ? formatDuration(*recover) : "-") + " polls " + std::to_string(f.polls) + " gap " +
           formatDuration(f.longestPollGap) + " link " + std::to_string(f.linkDowns.size()) + " " +
           formatDuration(f.linkDownTotal()) + " ar " + std::to_string(f.autoRecoveries) + " steps " +
           std::to_string(f.clockSteps);
}

// Runs a case with no zone and no period: a model over the case's window, every step added in
// order, then finish.
HostFigures run(const ModelCase& c) {
    HostModel model("h", at(c.from), at(c.to));
    for (const Step& step : c.steps) {
        model.add(at(step.time), step.event);
    }
    return model.finish();
}

// The one-hour window from 08:00 to 09:00 shared by most cases.
const char kFrom[] = "2026/12/01 08:00:00:000";
const char kTo[] = "2026/12/01 09:00:00:000";
// The manual page's example of a clock step.
const std::vector<Step> kSteppedClock = {{"2026/12/01 08:00:00:000", U},
                                         {"2026/12/01 08:30:00:000", D},
                                         {"2026/12/01 08:10:00:000", P},
                                         {"2026/12/01 08:20:00:000", U}};

// The clock-step case: UP at 08:00 and DOWN at 08:30 give 30 min up. The poll written 08:10 steps
// back, which counts no time, then 08:10 to 08:20 is 10 min down and 08:20 to 09:00 is 40 min up.
// That makes 70 min up and 10 down over an 80 min span, or 87.50 %. The one poll sits 30 min into
// the running clock, leaving a 50 min gap to the end.
TEST(ReportModelTest, EventSequencesGiveTheirFigures) {
    // In "repeated DOWNs", up is 10 + 10 min + 9:59.900 = 29:59.900 and down is 30:00.100. 29:59.9
    // of 60 min is 49.997 %, shown as 49.99 because it is cut, not rounded. The mean time to
    // recover is (30 min + 100 ms) / 2 = 15:00.050.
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
        {"a clock step counts as no time", kFrom, kTo, kSteppedClock,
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
    // In the link case, the second LINK_DOWN extends the first (08:10 to 08:30, 20 min), and the
    // LINK_UP at 08:40 ends nothing. The LINK_DOWN at 08:50 runs to the window's end: 2 periods,
    // 30 min in all. Polls at 10, 15 and 20 min leave a 40 min gap to the end.
    for (const ModelCase& c : cases) {
        EXPECT_EQ(figuresText(run(c)), c.figures) << c.name;
    }
}

std::string stretchesText(const HostFigures& f) {
    // A label for each Stretch start kind, indexed by its value; the first stretch carries none.
    static const char* const kStarts[] = {"", "step ", "zone ", "unmarked "};
    std::string text;
    for (const kvreport::Stretch& stretch : f.stretches) {
        // Each stretch shows as its place on the running clock "=" the written time it begins at,
        // as HH:MM.
        text += (text.empty() ? "" : " ") + std::string(kStarts[stretch.start]) + formatDuration(stretch.at) + "=" +
                kvreport::formatDateTime(stretch.written).substr(11, 5);
    }
    return text;
}

// Per day: "date up/down/unknown outages", days apart by "|".
std::string daysText(const HostFigures& f) {
    // One entry per day of the row. Day i is firstDay + i days, and substr(5, 5) of "2026/12/01
    // ..." gives "12/01".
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

// Where the times as written jump, the drawing begins a new stretch; a poll
// is counted into the bin of its place on the running clock.
TEST(ReportModelTest, ClockStepsBeginStretchesAndPollsFallOnTheRunningClock) {
    // pollAt is where the case's single poll lies on the running clock, not where it is written.
    // For example, the manual page's poll is written 08:10 but comes 30 min in, after the step
    // back.
    const struct {
        ModelCase events;  // figures: the stretches
        Millis pollAt;
    } cases[] = {
        {{"no step: one stretch", kFrom, kTo, {{"2026/12/01 08:20:00:000", P}}, "00:00:00.000=08:00"}, 20 * kMinute},
        {{"the manual page's clock step", kFrom, kTo, kSteppedClock, "00:00:00.000=08:00 step 00:30:00.000=08:10"},
         30 * kMinute},
        {{"two steps at one place make one",
          kFrom,
          kTo,
          {{"2026/12/01 08:30:00:000", U}, {"2026/12/01 08:10:00:000", U}, {"2026/12/01 08:05:00:000", P}},
          "00:00:00.000=08:00 step 00:30:00.000=08:05"},
         30 * kMinute},
        {{"past the window's end, and back to it",
          kFrom,
          kTo,
          {{"2026/12/01 09:50:00:000", P}},
          "00:00:00.000=08:00 step 01:50:00.000=09:00"},
         110 * kMinute},
    };
    // In "two steps at one place", 08:10 and then 08:05 both step back at 30 min with no time
    // between, so the test expects one stretch from 08:05. In the last case, the poll at 09:50 is
    // 110 min in, and the window's end at 09:00 begins a new stretch at 01:50.
    for (const auto& c : cases) {
        const HostFigures figures = run(c.events);
        EXPECT_EQ(stretchesText(figures), c.events.figures) << c.events.name;
        // Finds the first bin holding a poll, stopping at the last bin so that the index stays in
        // range.
        std::size_t bin = 0;
        while (bin + 1 < kvreport::kBins && figures.pollBins[bin] == 0) {
            ++bin;
        }
        // The poll's bin must lie within half a bin width of where the poll fell.
        EXPECT_LE(std::abs(figures.binMiddle(bin) - c.pollAt), figures.binWidth / 2) << c.events.name;
        // The +1 allows for the integer division. This bounds how coarse the bins may be.
        EXPECT_LE(figures.binWidth, 2 * figures.span / Millis(kvreport::kBins) + 1) << c.events.name;
    }
}

// A time in a zone, as the reader resolves it.
kvreport::LocalTime inZone(const kvreport::Zone* zone, const char* time) {
    // With no zone, the written time is taken as it stands.
    if (zone == nullptr) {
        return at(time);
    }
    const std::optional<kvreport::LocalTime> resolved = zone->resolve(at(time));
    // The test expects every time here to exist in its zone. value_or keeps the case running if
    // one does not.
    EXPECT_TRUE(resolved.has_value()) << time << " in " << zone->name();
    return resolved.value_or(at(time));
}

// The running clock on instants: across the changes of daylight saving of
// two zones, a repeated hour taken in file order and the skipped hour not
// counted.
TEST(ReportModelTest, DaylightSavingChangesByTheZonesRules) {
    // Berlin's fall-back: DOWN at the summer 02:30 and UP at the winter 02:10 are 40 min apart.
    // The written window 01:00 to 04:00 then spans 4 real hours, giving 3:20 up, or 83.33 %.
    // Without a zone, the same 02:10 is a step back: no down time, a 3:20 span, one step.
    const struct {
        const char* zone;  // "": times taken as written
        ModelCase events;  // figures: the figures, the running clock's length and the stretches
    } cases[] = {
        {"Europe/Berlin",
         {"an outage across the fall-back, DOWN in summer time and UP in winter time",
          "2026/10/25 01:00:00:000",
          "2026/10/25 04:00:00:000",
          {{"2026/10/25 01:00:00:000", U}, {"2026/10/25 02:30:00:000", D}, {"2026/10/25 02:10:00:000", U}},
          "00:00:00.000/03:20:00.000/00:40:00.000 83.33 % outages [02:30:00:000-02:10:00:000] mttr 00:40:00.000 "
          "polls 0 gap 04:00:00.000 link 0 00:00:00.000 ar 0 steps 0 span 04:00:00.000 "
          "stretches 00:00:00.000=01:00 zone 02:00:00.000=02:00"}},
        {"",
         {"the same without a zone: a clock step",
          "2026/10/25 01:00:00:000",
          "2026/10/25 04:00:00:000",
          {{"2026/10/25 01:00:00:000", U}, {"2026/10/25 02:30:00:000", D}, {"2026/10/25 02:10:00:000", U}},
          "00:00:00.000/03:20:00.000/00:00:00.000 100.00 % outages [02:30:00:000-02:10:00:000] mttr 00:00:00.000 "
          "polls 0 gap 03:20:00.000 link 0 00:00:00.000 ar 0 steps 1 span 03:20:00.000 "
          "stretches 00:00:00.000=01:00 step 01:30:00.000=02:10"}},
        {"Europe/Berlin",
         {"an outage in each of the repeated hours",
          "2026/10/25 01:00:00:000",
          "2026/10/25 04:00:00:000",
          {{"2026/10/25 01:00:00:000", U},
           {"2026/10/25 02:10:00:000", D},
           {"2026/10/25 02:40:00:000", U},
           {"2026/10/25 02:20:00:000", D},
           {"2026/10/25 02:50:00:000", U}},
          "00:00:00.000/03:00:00.000/01:00:00.000 75.00 % outages [02:10:00:000-02:40:00:000 "
          "02:20:00:000-02:50:00:000] mttr 00:30:00.000 polls 0 gap 04:00:00.000 link 0 00:00:00.000 ar 0 steps 0 "
          "span 04:00:00.000 stretches 00:00:00.000=01:00 zone 02:00:00.000=02:00"}},
        {"Europe/Berlin",
         {"after the clocks went back, a time earlier still is a clock step",
          "2026/10/25 02:30:00:000",
          "2026/10/25 04:00:00:000",
          {{"2026/10/25 02:30:00:000", U},
           {"2026/10/25 03:10:00:000", P},
           {"2026/10/25 02:40:00:000", D},
           {"2026/10/25 03:20:00:000", U}},
          "00:00:00.000/02:20:00.000/00:40:00.000 77.77 % outages [02:40:00:000-03:20:00:000] mttr 00:40:00.000 "
          "polls 1 gap 01:40:00.000 link 0 00:00:00.000 ar 0 steps 1 span 03:00:00.000 "
          "stretches 00:00:00.000=02:30 zone 00:30:00.000=02:00 step 01:40:00.000=02:40"}},
        {"Europe/Berlin",
         {"an outage across the spring-forward",
          "2026/03/29 01:00:00:000",
          "2026/03/29 04:00:00:000",
          {{"2026/03/29 01:00:00:000", U}, {"2026/03/29 01:50:00:000", D}, {"2026/03/29 03:10:00:000", U}},
          "00:00:00.000/01:40:00.000/00:20:00.000 83.33 % outages [01:50:00:000-03:10:00:000] mttr 00:20:00.000 "
          "polls 0 gap 02:00:00.000 link 0 00:00:00.000 ar 0 steps 0 span 02:00:00.000 "
          "stretches 00:00:00.000=01:00 zone 01:00:00.000=03:00"}},
        {"Europe/Berlin",
         {"the same in 2040, when the zone file gives the rule rather than the change",
          "2040/10/28 01:00:00:000",
          "2040/10/28 04:00:00:000",
          {{"2040/10/28 01:00:00:000", U}, {"2040/10/28 02:30:00:000", D}, {"2040/10/28 02:10:00:000", U}},
          "00:00:00.000/03:20:00.000/00:40:00.000 83.33 % outages [02:30:00:000-02:10:00:000] mttr 00:40:00.000 "
          "polls 0 gap 04:00:00.000 link 0 00:00:00.000 ar 0 steps 0 span 04:00:00.000 "
          "stretches 00:00:00.000=01:00 zone 02:00:00.000=02:00"}},
        {"America/New_York",
         {"an outage across the fall-back",
          "2026/11/01 00:00:00:000",
          "2026/11/01 03:00:00:000",
          {{"2026/11/01 00:00:00:000", U}, {"2026/11/01 01:30:00:000", D}, {"2026/11/01 01:10:00:000", U}},
          "00:00:00.000/03:20:00.000/00:40:00.000 83.33 % outages [01:30:00:000-01:10:00:000] mttr 00:40:00.000 "
          "polls 0 gap 04:00:00.000 link 0 00:00:00.000 ar 0 steps 0 span 04:00:00.000 "
          "stretches 00:00:00.000=00:00 zone 02:00:00.000=01:00"}},
        {"America/New_York",
         {"an outage across the spring-forward",
          "2026/03/08 00:00:00:000",
          "2026/03/08 04:00:00:000",
          {{"2026/03/08 00:00:00:000", U}, {"2026/03/08 01:50:00:000", D}, {"2026/03/08 03:10:00:000", U}},
          "00:00:00.000/02:40:00.000/00:20:00.000 88.88 % outages [01:50:00:000-03:10:00:000] mttr 00:20:00.000 "
          "polls 0 gap 03:00:00.000 link 0 00:00:00.000 ar 0 steps 0 span 03:00:00.000 "
          "stretches 00:00:00.000=00:00 zone 02:00:00.000=03:00"}},
    };
    // An empty zone name means times as written. The Zone lives in the optional for the whole
    // iteration, so the pointer taken from it stays valid while the model is used.
    for (const auto& c : cases) {
        const std::optional<kvreport::Zone> zone =
            *c.zone == '\0' ? std::nullopt : std::optional<kvreport::Zone>(kvreport::Zone(c.zone));
        const kvreport::Zone* in = zone ? &*zone : nullptr;
        const ModelCase& e = c.events;
        // The spring-forward cases shrink the span: 01:00 to 04:00 in Berlin is 2 real hours. In
        // New York, 00:00 to 04:00 is 3 hours, so 20 min down there leaves 160 of 180 min up, or
        // 88.88 %.
        HostModel model("h", inZone(in, e.from), inZone(in, e.to), in);
        for (const Step& step : e.steps) {
            model.add(inZone(in, step.time), step.event);
        }
        const HostFigures f = model.finish();
        EXPECT_EQ(figuresText(f) + " span " + formatDuration(f.span) + " stretches " + stretchesText(f), e.figures)
            << e.name;
    }
}

// A time that the clocks skip stands for no instant; one that they repeat
// for two, summer time first.
TEST(ReportZoneTest, SkippedAndRepeatedTimesAreToldApart) {
    // A resolved time prints its earlier instant in UTC, then the later one if it differs. An
    // unresolved time prints where the clocks skip from and to. For example, Berlin's repeated
    // 02:30 is 00:30 UTC in summer time (+2) and 01:30 UTC in winter time (+1).
    const struct {
        const char* zone;
        const char* time;
        const char* instants;  // UTC, or where the clocks skip from and to
    } cases[] = {
        {"Europe/Berlin", "2026/03/29 02:30:00:000", "skips 02:00:00:000-03:00:00:000"},
        {"Europe/Berlin", "2026/10/25 02:30:00:000", "00:30:00:000 01:30:00:000"},
        {"Europe/Berlin", "2026/10/25 03:00:00:000", "02:00:00:000"},
        {"America/New_York", "2026/03/08 02:00:00:000", "skips 02:00:00:000-03:00:00:000"},
        {"America/New_York", "2026/11/01 01:59:59:999", "05:59:59:999 06:59:59:999"},
        {"America/New_York", "2026/11/01 00:59:59:999", "04:59:59:999"},
        // After 2037 the zone files give the rule rather than each change.
        {"Europe/Berlin", "2037/10/26 12:00:00:000", "11:00:00:000"},
        {"Europe/Berlin", "2040/10/28 02:30:00:000", "00:30:00:000 01:30:00:000"},
        {"Europe/Berlin", "2040/07/01 12:00:00:000", "10:00:00:000"},
        {"America/New_York", "2045/03/12 02:30:00:000", "skips 02:00:00:000-03:00:00:000"},
        {"America/New_York", "2038/01/01 12:00:00:000", "17:00:00:000"},
    };
    // One zone for all, so that no answer comes from what was asked before.
    const kvreport::Zone berlin("Europe/Berlin"), newYork("America/New_York");
    // The zone is picked by name; every case is in Berlin or New York.
    for (const auto& c : cases) {
        const kvreport::Zone& zone = std::string(c.zone) == "Europe/Berlin" ? berlin : newYork;
        const std::optional<kvreport::LocalTime> time = zone.resolve(at(c.time));
        std::string text;
        // resolve gives nothing for a skipped time, and only then is skipAround asked.
        if (!time) {
            const std::pair<Millis, Millis> skip = zone.skipAround(at(c.time));
            text = "skips " + kvreport::formatDateTime(skip.first).substr(11) + "-" +
                   kvreport::formatDateTime(skip.second).substr(11);
        } else {
            text = kvreport::formatDateTime(time->earlier).substr(11) +
                   (time->later != time->earlier ? " " + kvreport::formatDateTime(time->later).substr(11) : "");
        }
        EXPECT_EQ(text, c.instants) << c.zone << " " << c.time;
    }
    // An unknown zone name and one leading out of the zone directory are both expected to throw
    // ZoneError.
    EXPECT_THROW(kvreport::Zone("Europe/Berlim"), kvreport::ZoneError);
    EXPECT_THROW(kvreport::Zone("../../etc/passwd"), kvreport::ZoneError);
}

// A clock that steps back at every line keeps a bounded number of stretches:
// past the limit the axis is left unmarked.
TEST(ReportModelTest, StretchesAreBounded) {
    // Polls alternate between 08:30 and 08:10. Every 08:10 after an 08:30 steps back, giving 2500
    // steps. The step forward from 08:10 to 08:30 is none.
    HostModel model("h", at(kFrom), at(kTo));
    for (int i = 0; i < 5000; ++i) {
        const char* time = i % 2 == 0 ? "2026/12/01 08:30:00:000" : "2026/12/01 08:10:00:000";
        model.add(at(time), P);
    }
    const HostFigures figures = model.finish();
    EXPECT_EQ(figures.clockSteps, 2500u);
    // The stretches stop growing at kMaxStretches, and the test expects the last of them to start
    // as UNMARKED.
    ASSERT_EQ(figures.stretches.size(), kvreport::kMaxStretches);
    EXPECT_EQ(figures.stretches.back().start, kvreport::Stretch::UNMARKED);
}

// The time of each kind falls on the calendar days it passed on, whole days
// and parts alike; windows too short or too long for a row keep no day.
TEST(ReportModelTest, EachKindOfTimeFallsOnItsDays) {
    // In the two-midnight case, 12/01 has 6 h unknown before the UP at 18:00 and 6 h up. 12/02 has
    // 23 h up and 1 h down, and its outage counts there. 12/03 is a whole day down, and 12/04 has
    // 1 h down then 5 h up.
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
    // Days print up/down/unknown. A window ending exactly at midnight still keeps a row for the
    // last day, with every time zero.
    for (const ModelCase& c : cases) {
        EXPECT_EQ(daysText(run(c)), c.figures) << c.name;
    }
    // Windows at the edges of the row's length. A window touching two calendar days gets no row
    // and one touching three does; 3660 days are kept and one millisecond more gives none.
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
        // An empty case: only the window matters here.
        EXPECT_EQ(run({"", w.from, w.to, {}, ""}).days.days.size(), w.days) << w.from << " to " << w.to;
    }
}

// Ten thousand years forward and back, again and again: the running clock
// stops at its limit instead of overflowing, and the times still add up.
TEST(ReportModelTest, AClockSteppingBetweenFarYearsStaysInRange) {
    // The window runs from year 1 to year 9999, and the events alternate between those two ends.
    const char* const times[] = {"0001/01/01 00:00:00:000", "9999/12/31 23:59:59:999"};
    HostModel model("h", at(times[0]), at(times[1]));
    for (int i = 0; i < 40000; ++i) {
        // Every even i after the first steps back to year 1: i = 2, 4, ... 39998 gives 19999
        // steps.
        model.add(at(times[i % 2]), i % 3 == 0 ? D : U);
    }
    const HostFigures figures = model.finish();
    EXPECT_EQ(figures.unknown + figures.up + figures.down, figures.span);
    EXPECT_EQ(figures.clockSteps, 19999u);
    // The running clock stops at 2^62 ms, yet unknown, up and down still add up to it.
    EXPECT_EQ(figures.span, Millis(1) << 62);
}

// A report's period, from and to as written (nullptr: open), in a zone
// ("": times as written).
kvreport::ReportPeriod periodOf(const char* from, const char* to, const kvreport::Zone* zone = nullptr) {
    // A null from or to leaves that end of the request unset, and resolvePeriod settles it against
    // the zone.
    kvreport::PeriodRequest request;
    if (from != nullptr) {
        request.from = at(from);
    }
    if (to != nullptr) {
        request.to = at(to);
    }
    return kvreport::resolvePeriod(request, zone);
}

// The figures of a period: the history's events before it set the state it
// begins in, and only its own part of the clock and of the events counts.
TEST(ReportModelTest, APeriodCountsItsOwnPartOfTheHistory) {
    // The period shared by most cases: 08:20 to 08:40.
    const char* const from = "2026/12/01 08:20:00:000";
    const char* const to = "2026/12/01 08:40:00:000";
    const struct {
        const char* zone;  // "": times taken as written
        const char* from;  // the period; nullptr: open
        const char* to;
        ModelCase events;  // figures: the figures, then the window and its length
    } cases[] = {
        {"",
         from,
         to,
         {"down before the period: an outage from its start that began before it",
          kFrom,
          kTo,
          {{"2026/12/01 08:00:00:000", U}, {"2026/12/01 08:10:00:000", D}, {"2026/12/01 08:30:00:000", U}},
          "00:00:00.000/00:10:00.000/00:10:00.000 50.00 % outages [<08:20:00:000-08:30:00:000] mttr - polls 0 gap "
          "00:20:00.000 link 0 00:00:00.000 ar 0 steps 0 window 08:20:00:000-08:40:00:000 00:20:00.000"}},
        {"",
         from,
         to,
         {"an outage across both ends is cut at both",
          kFrom,
          kTo,
          {{"2026/12/01 08:00:00:000", U}, {"2026/12/01 08:10:00:000", D}, {"2026/12/01 08:50:00:000", U}},
          "00:00:00.000/00:00:00.000/00:20:00.000 0.00 % outages [<08:20:00:000-08:40:00:000 ongoing] mttr - polls 0 "
          "gap 00:20:00.000 link 0 00:00:00.000 ar 0 steps 0 window 08:20:00:000-08:40:00:000 00:20:00.000"}},
        {"",
         from,
         to,
         {"one outage inside, one begun inside and ended after it",
          kFrom,
          kTo,
          {{"2026/12/01 08:00:00:000", U},
           {"2026/12/01 08:22:00:000", D},
           {"2026/12/01 08:25:00:000", U},
           {"2026/12/01 08:35:00:000", D},
           {"2026/12/01 08:50:00:000", U}},
          "00:00:00.000/00:12:00.000/00:08:00.000 60.00 % outages [08:22:00:000-08:25:00:000 "
          "08:35:00:000-08:40:00:000 ongoing] mttr 00:03:00.000 polls 0 gap 00:20:00.000 link 0 00:00:00.000 ar 0 "
          "steps 0 window 08:20:00:000-08:40:00:000 00:20:00.000"}},
        {"",
         from,
         to,
         {"an outage over before the period is not in it",
          kFrom,
          kTo,
          {{"2026/12/01 08:00:00:000", U}, {"2026/12/01 08:05:00:000", D}, {"2026/12/01 08:10:00:000", U}},
          "00:00:00.000/00:20:00.000/00:00:00.000 100.00 % outages [] mttr - polls 0 gap 00:20:00.000 link 0 "
          "00:00:00.000 ar 0 steps 0 window 08:20:00:000-08:40:00:000 00:20:00.000"}},
        {"",
         from,
         to,
         {"no status before the period: unknown until the first UP",
          kFrom,
          kTo,
          {{"2026/12/01 08:30:00:000", U}},
          "00:10:00.000/00:10:00.000/00:00:00.000 100.00 % outages [] mttr - polls 0 gap 00:20:00.000 link 0 "
          "00:00:00.000 ar 0 steps 0 window 08:20:00:000-08:40:00:000 00:20:00.000"}},
        {"",
         from,
         to,
         {"DOWN at the period's very start begins inside; events at its very end count",
          kFrom,
          kTo,
          {{"2026/12/01 08:00:00:000", U},
           {"2026/12/01 08:20:00:000", D},
           {"2026/12/01 08:30:00:000", U},
           {"2026/12/01 08:35:00:000", D},
           {"2026/12/01 08:40:00:000", U},
           {"2026/12/01 08:40:00:000", P}},
          "00:00:00.000/00:05:00.000/00:15:00.000 25.00 % outages [08:20:00:000-08:30:00:000 "
          "08:35:00:000-08:40:00:000] mttr 00:07:30.000 polls 1 gap 00:20:00.000 link 0 00:00:00.000 ar 0 steps 0 "
          "window 08:20:00:000-08:40:00:000 00:20:00.000"}},
        {"",
         from,
         to,
         {"polls, their gaps and automatic recoveries count inside only",
          kFrom,
          kTo,
          {{"2026/12/01 08:10:00:000", P},
           {"2026/12/01 08:25:00:000", P},
           {"2026/12/01 08:30:00:000", AR},
           {"2026/12/01 08:35:00:000", P},
           {"2026/12/01 08:45:00:000", AR},
           {"2026/12/01 08:50:00:000", P}},
          "00:20:00.000/00:00:00.000/00:00:00.000 unknown outages [] mttr - polls 2 gap 00:10:00.000 link 0 "
          "00:00:00.000 ar 1 steps 0 window 08:20:00:000-08:40:00:000 00:20:00.000"}},
        {"",
         from,
         to,
         {"link-down periods are cut at both ends",
          kFrom,
          kTo,
          {{"2026/12/01 08:10:00:000", LD},
           {"2026/12/01 08:25:00:000", LU},
           {"2026/12/01 08:35:00:000", LD},
           {"2026/12/01 08:50:00:000", LU}},
          "00:20:00.000/00:00:00.000/00:00:00.000 unknown outages [] mttr - polls 0 gap 00:20:00.000 link 2 "
          "00:10:00.000 ar 0 steps 0 window 08:20:00:000-08:40:00:000 00:20:00.000"}},
        {"",
         "2026/12/01 07:00:00:000",
         "2026/12/01 08:30:00:000",
         {"a period from before the window begins with the window",
          kFrom,
          kTo,
          {{"2026/12/01 08:00:00:000", U}, {"2026/12/01 08:20:00:000", D}},
          "00:00:00.000/00:20:00.000/00:10:00.000 66.66 % outages [08:20:00:000-08:30:00:000 ongoing] mttr - polls 0 "
          "gap 00:30:00.000 link 0 00:00:00.000 ar 0 steps 0 window 08:00:00:000-08:30:00:000 00:30:00.000"}},
        {"",
         from,
         nullptr,
         {"an open end is the window's",
          kFrom,
          kTo,
          {{"2026/12/01 08:00:00:000", U}, {"2026/12/01 08:10:00:000", D}, {"2026/12/01 08:50:00:000", U}},
          "00:00:00.000/00:10:00.000/00:30:00.000 25.00 % outages [<08:20:00:000-08:50:00:000] mttr - polls 0 gap "
          "00:40:00.000 link 0 00:00:00.000 ar 0 steps 0 window 08:20:00:000-09:00:00:000 00:40:00.000"}},
        {"",
         from,
         to,
         {"a clock step inside the period counts, one before it does not",
          kFrom,
          kTo,
          {{"2026/12/01 08:00:00:000", U},
           {"2026/12/01 08:15:00:000", P},
           {"2026/12/01 08:05:00:000", P},
           {"2026/12/01 08:35:00:000", P},
           {"2026/12/01 08:25:00:000", P},
           {"2026/12/01 08:30:00:000", D}},
          "00:00:00.000/00:20:00.000/00:10:00.000 66.66 % outages [08:30:00:000-08:40:00:000 ongoing] mttr - polls 2 "
          "gap 00:15:00.000 link 0 00:00:00.000 ar 0 steps 1 window 08:20:00:000-08:40:00:000 00:30:00.000"}},
        {"",
         from,
         to,
         {"a window that runs backwards past the period keeps its window within it",
          "2026/12/01 09:00:00:000",
          "2026/12/01 08:00:00:000",
          {},
          "00:00:00.000/00:00:00.000/00:00:00.000 unknown outages [] mttr - polls 0 gap 00:00:00.000 link 0 "
          "00:00:00.000 ar 0 steps 0 window 08:40:00:000-08:40:00:000 00:00:00.000"}},
        {"Europe/Berlin",
         "2026/10/25 02:00:00:000",
         "2026/10/25 02:20:00:000",
         {"--tz: the period from the first 02:00 to the second 02:20 as the clocks go back",
          "2026/10/25 01:00:00:000",
          "2026/10/25 04:00:00:000",
          {{"2026/10/25 01:00:00:000", U}, {"2026/10/25 02:30:00:000", D}, {"2026/10/25 02:10:00:000", U}},
          "00:00:00.000/00:40:00.000/00:40:00.000 50.00 % outages [02:30:00:000-02:10:00:000] mttr 00:40:00.000 "
          "polls 0 gap 01:20:00.000 link 0 00:00:00.000 ar 0 steps 0 window 02:00:00:000-02:20:00:000 "
          "01:20:00.000"}},
        {"",
         "2026/10/25 02:00:00:000",
         "2026/10/25 02:20:00:000",
         {"the same without --tz: the step back from 02:30 to 02:10 comes into the period, down",
          "2026/10/25 01:00:00:000",
          "2026/10/25 04:00:00:000",
          {{"2026/10/25 01:00:00:000", U}, {"2026/10/25 02:30:00:000", D}, {"2026/10/25 02:10:00:000", U}},
          "00:00:00.000/00:30:00.000/00:00:00.000 100.00 % outages [<02:10:00:000-02:10:00:000] mttr - polls 0 gap "
          "00:30:00.000 link 0 00:00:00.000 ar 0 steps 1 window 02:00:00:000-02:20:00:000 00:30:00.000"}},
    };
    // In the clock-step case, the step from 08:15 back to 08:05 comes before the period and is not
    // counted. The one from 08:35 back to 08:25 replays 10 min inside it, so the window is 30 min
    // long, with 20 min up and 10 down. The polls at 08:35 and 08:25 count, and the longest gap is
    // from 08:20 to the 08:35 poll, 15 min.
    for (const auto& c : cases) {
        const std::optional<kvreport::Zone> zone =
            *c.zone == '\0' ? std::nullopt : std::optional<kvreport::Zone>(kvreport::Zone(c.zone));
        const kvreport::Zone* in = zone ? &*zone : nullptr;
        const kvreport::ReportPeriod period = periodOf(c.from, c.to, in);
        const ModelCase& e = c.events;
        // The model is given the zone and the period. Events before the period only set the state
        // it begins in.
        HostModel model("h", inZone(in, e.from), inZone(in, e.to), in, &period);
        for (const Step& step : e.steps) {
            model.add(inZone(in, step.time), step.event);
        }
        const HostFigures f = model.finish();
        EXPECT_EQ(figuresText(f) + " window " + f.from.text().substr(11) + "-" + f.to.text().substr(11) + " " +
                      formatDuration(f.span),
                  e.figures)
            << e.name;
        // However the period cuts the history, unknown, up and down always fill the span.
        EXPECT_EQ(f.unknown + f.up + f.down, f.span) << e.name;
    }
}

// The row of days and the timeline's bins follow the period, not the window.
TEST(ReportModelTest, ThePeriodsDaysAreTheRowsDays) {
    // The period runs from midday 12/02 to midday 12/04, inside a window from 12/01 to 12/09.
    const kvreport::ReportPeriod period = periodOf("2026/12/02 12:00:00:000", "2026/12/04 12:00:00:000");
    HostModel model("h", at("2026/12/01 00:00:00:000"), at("2026/12/09 00:00:00:000"), nullptr, &period);
    model.add(at("2026/12/01 06:00:00:000"), D);
    model.add(at("2026/12/03 06:00:00:000"), U);
    model.add(at("2026/12/04 06:00:00:000"), P);
    const HostFigures f = model.finish();
    // The DOWN at 12/01 06:00 lies before the period. 12/02 is therefore 12 h down, and its
    // outage, begun before, counts on no day. 12/03 is 6 h down, then up from 06:00, and 12/04 is
    // up until the period ends at noon.
    EXPECT_EQ(daysText(f),
              "12/02 00:00:00.000/12:00:00.000/00:00:00.000 0|12/03 18:00:00.000/06:00:00.000/00:00:00.000 0|"
              "12/04 12:00:00.000/00:00:00.000/00:00:00.000 0");
    std::size_t bin = 0;
    while (bin + 1 < kvreport::kBins && f.pollBins[bin] == 0) {
        ++bin;
    }
    // The poll at 12/04 06:00 is 42 h after the period's start, so the bins are measured from the
    // period, not from the window.
    EXPECT_LE(std::abs(f.binMiddle(bin) - 42 * kvreport::kHour), f.binWidth / 2) << "the poll 42 h into the period";
    EXPECT_LE(f.binWidth, 2 * f.span / Millis(kvreport::kBins) + 1) << "bins as fine as the period allows";
}

}  // namespace
