// What --assume takes a host's status to be before its first UP or DOWN: a
// table of event sequences and the figures each gives with "up" and with
// "unknown".
#include "kvlnrptassume.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kvlnrpttext.h"

namespace {

using kvreport::Assumption;
using kvreport::Event;
using kvreport::HostFigures;

// Short names for the events, so that each case's steps read as a time and one letter.
const Event P = CKvTraceEvent::EVENT_POLL;
const Event U = CKvTraceEvent::EVENT_HOST_UP;
const Event D = CKvTraceEvent::EVENT_HOST_DOWN;
const Event LD = CKvTraceEvent::EVENT_LINK_DOWN;

// One event of a case, with its time written as parseDateTime reads it.
struct Step {
    const char* time;
    Event event;
};

// The parsed result is used without a check, so every time in the tables must be one that
// parseDateTime accepts.
kvreport::Millis at(const char* time) { return *kvreport::parseDateTime(time, std::strlen(time)); }

// Builds host "h" with a window from the fixed opening time to `to`, adds the steps in order,
// finishes, and applies the assumption to a one-host list, as a report does.
HostFigures run(const char* to, const std::vector<Step>& steps, Assumption assumption) {
    kvreport::HostModel model("h", at("2026/12/01 08:00:00:000"), at(to));
    for (const Step& step : steps) {
        model.add(at(step.time), step.event);
    }
    std::vector<HostFigures> hosts{model.finish()};
    kvreport::applyAssumption(hosts, assumption);
    return hosts.front();
}

// "unknown/up/down availability, assumed up" in minutes.
std::string figures(const HostFigures& host) {
    // Integer division, so any part of a minute is dropped.
    const auto minutes = [](kvreport::Millis time) { return std::to_string(time / kvreport::kMinute); };
    return minutes(host.unknown) + "/" + minutes(host.up) + "/" + minutes(host.down) + " " +
           kvreport::availabilityText(host) + ", assumed " + minutes(host.assumedUp);
}

// In each case, "up" turns the whole stretch from the window's start to the first UP or DOWN into
// assumed up time. For example, in "polled, then down" the 30 unknown minutes before 08:30 become
// up, giving 50 %. This happens only if a poll came first, and a link-down event does not count as
// a poll.
TEST(AssumptionTest, UpTakesAPolledHostAsUpUntilItsFirstStatusEvent) {
    const char* hour = "2026/12/01 09:00:00:000";
    const struct {
        const char* name;
        std::vector<Step> steps;
        const char* unknown;
        const char* up;
    } cases[] = {
        {"polled, never changed",
         {{"2026/12/01 08:00:30:000", P}, {"2026/12/01 08:30:00:000", P}},
         "60/0/0 unknown, assumed 0",
         "0/60/0 100.00 %, assumed 60"},
        {"polled, then down",
         {{"2026/12/01 08:10:00:000", P}, {"2026/12/01 08:30:00:000", D}},
         "30/0/30 0.00 %, assumed 0",
         "0/30/30 50.00 %, assumed 30"},
        {"polled, then up",
         {{"2026/12/01 08:10:00:000", P}, {"2026/12/01 08:20:00:000", U}},
         "20/40/0 100.00 %, assumed 0",
         "0/60/0 100.00 %, assumed 20"},
        {"down before any poll",
         {{"2026/12/01 08:20:00:000", D}, {"2026/12/01 08:30:00:000", P}},
         "20/0/40 0.00 %, assumed 0",
         "20/0/40 0.00 %, assumed 0"},
        {"never polled",
         {{"2026/12/01 08:15:00:000", LD}, {"2026/12/01 08:20:00:000", U}},
         "20/40/0 100.00 %, assumed 0",
         "20/40/0 100.00 %, assumed 0"},
        {"a poll after the first status event counts for nothing",
         {{"2026/12/01 08:20:00:000", U}, {"2026/12/01 08:30:00:000", P}},
         "20/40/0 100.00 %, assumed 0",
         "20/40/0 100.00 %, assumed 0"},
    };
    // The same steps run under both assumptions; the case's name marks which one failed.
    for (const auto& c : cases) {
        EXPECT_EQ(figures(run(hour, c.steps, Assumption::UNKNOWN)), c.unknown) << c.name;
        EXPECT_EQ(figures(run(hour, c.steps, Assumption::UP)), c.up) << c.name;
    }
}

// The days of a window of two days or more take the assumed time as up too.
TEST(AssumptionTest, TheDaysTakeTheAssumedTimeAsUp) {
    // The window covers three calendar days. Day one is up from 08:00 to midnight, 16 h; day two
    // is 24 h up; day three is up until 08:00, then down for 12 h until 20:00.
    const HostFigures host = run("2026/12/03 20:00:00:000",
                                 {{"2026/12/01 09:00:00:000", P}, {"2026/12/03 08:00:00:000", D}}, Assumption::UP);
    ASSERT_EQ(host.days.days.size(), 3u);
    for (const kvreport::DayFigures& day : host.days.days) {
        EXPECT_EQ(day.unknown, 0);
    }
    EXPECT_EQ(host.days.days[0].up, 16 * kvreport::kHour);
    EXPECT_EQ(host.days.days[1].up, 24 * kvreport::kHour);
    EXPECT_EQ(host.days.days[2].up, 8 * kvreport::kHour);
    EXPECT_EQ(host.days.days[2].down, 12 * kvreport::kHour);
}

// Only the poll-only host and the link-down-only host lack a status. An UP exactly at the window's
// end still counts as one.
TEST(AssumptionTest, HostsWithoutStatusAreThoseWithNoUpOrDown) {
    const char* hour = "2026/12/01 09:00:00:000";
    const std::vector<HostFigures> hosts = {
        run(hour, {{"2026/12/01 08:10:00:000", P}}, Assumption::UNKNOWN),
        run(hour, {{"2026/12/01 08:10:00:000", D}}, Assumption::UNKNOWN),
        run(hour, {{"2026/12/01 08:10:00:000", LD}}, Assumption::UNKNOWN),
        run(hour, {{"2026/12/01 09:00:00:000", U}}, Assumption::UNKNOWN),
    };
    EXPECT_EQ(kvreport::hostsWithoutStatus(hosts), 2u);
}

}  // namespace
