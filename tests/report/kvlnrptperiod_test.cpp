// The period and the target as the command line gives them: the times,
// lengths and percentages read, the instants a period stands for, and how a
// host does against a target.
#include "kvlnrptperiod.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "kvlnrpttarget.h"
#include "kvlnrptzone.h"

namespace {

using kvreport::formatDateTime;
using kvreport::kHour;
using kvreport::kMinute;
using kvreport::Millis;

// Reads a full date-time text of the given length and dereferences the result, so only texts that
// parse may be passed.
Millis at(const char* time) { return *kvreport::parseDateTime(time, std::strlen(time)); }

TEST(ReportPeriodTest, TimesAreReadInTheMonitorsFormSecondsOptional) {
    // Seconds and milliseconds may be left off, but milliseconds follow a colon, every field has
    // two digits, the hour stops at 23, and February 29 is taken in the leap year 2028 but not in
    // 2026.
    const struct {
        const char* text;
        const char* read;  // nullptr: refused
    } cases[] = {
        {"2026/12/01 02:00", "2026/12/01 02:00:00:000"},
        {"2026/12/01 02:00:59", "2026/12/01 02:00:59:000"},
        {"2026/12/01 02:00:59:250", "2026/12/01 02:00:59:250"},
        {"2028/02/29 23:59", "2028/02/29 23:59:00:000"},
        {"2026/02/29 00:00", nullptr},
        {"2026/12/01 24:00", nullptr},
        {"2026/12/01 2:00", nullptr},
        {"2026/12/01 02:00:5", nullptr},
        {"2026/12/01 02:00:59.250", nullptr},
        {"2026/12/01", nullptr},
        {"2026-12-01 02:00", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<Millis> time = kvreport::parsePeriodTime(c.text);
        // Comparing the formatted time, or refused, lets one expected string cover both outcomes
        // and shows the seconds and milliseconds filled in.
        EXPECT_EQ(time ? formatDateTime(*time) : "refused", c.read != nullptr ? c.read : "refused") << c.text;
    }
}

TEST(ReportPeriodTest, LengthsAreAWholeNumberAndAUnit) {
    // A length is digits followed by one of the lowercase units s, m, h or d; zero, a sign, a
    // fraction, a leading space, an uppercase or other unit and 1000000000d are refused, while
    // 999999999d, about 8.6e16 ms, is taken.
    const struct {
        const char* text;
        Millis length;  // 0: refused
    } cases[] = {
        {"90m", 90 * kMinute},
        {"24h", 24 * kHour},
        {"7d", 7 * kvreport::kDay},
        {"30s", 30000},
        {"999999999d", Millis(999999999) * kvreport::kDay},
        {"0h", 0},
        {"1000000000d", 0},
        {"h", 0},
        {"24", 0},
        {"1.5h", 0},
        {"-1h", 0},
        {"24H", 0},
        {"1w", 0},
        {" 24h", 0},
        {"", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kvreport::parsePeriodLength(c.text).value_or(0), c.length) << c.text;
    }
}

// A period's ends as written and as UTC instants, "written@instant".
std::string edgesText(const kvreport::ReportPeriod& period) {
    // substr(5, 11) keeps the month through the minute, so 2026/12/01 02:00:00:000 gives 12/01
    // 02:00.
    const auto edge = [](const std::optional<kvreport::PeriodEdge>& e) {
        return e ? formatDateTime(e->written).substr(5, 11) + "@" + formatDateTime(e->instant).substr(5, 11) : "open";
    };
    return edge(period.from) + " " + edge(period.to);
}

// --from takes the first of a repeated hour and --to the second; --last
// counts real time back from its end, the start shown as local time.
TEST(ReportPeriodTest, APeriodsTimesBecomeInstantsInTheZone) {
    // In Berlin, 2026/10/25 02:30 happens twice as the clocks go back; --from takes the first,
    // 00:30 UTC, and --to the second, 01:30 UTC. In December, --to 09:00 is 08:00 UTC and 90m back
    // is 06:30 UTC, written 07:30. The last case counts 24 real hours back from 11:00 UTC on 10/25
    // to 11:00 UTC on 10/24, still summer time, so the start is written 13:00, not 12:00.
    const kvreport::Zone berlin("Europe/Berlin");
    const struct {
        const kvreport::Zone* zone;
        const char* from;
        const char* to;
        const char* last;
        const char* end;  // where the histories end, for --last without --to
        const char* edges;
    } cases[] = {
        {nullptr, "2026/12/01 02:00:00:000", "2026/12/01 03:00:00:000", nullptr, nullptr,
         "12/01 02:00@12/01 02:00 12/01 03:00@12/01 03:00"},
        {nullptr, "2026/12/01 02:00:00:000", nullptr, nullptr, nullptr, "12/01 02:00@12/01 02:00 open"},
        {&berlin, "2026/10/25 02:30:00:000", "2026/10/25 02:30:00:000", nullptr, nullptr,
         "10/25 02:30@10/25 00:30 10/25 02:30@10/25 01:30"},
        {&berlin, nullptr, "2026/12/01 09:00:00:000", "90m", nullptr,
         "12/01 07:30@12/01 06:30 12/01 09:00@12/01 08:00"},
        {nullptr, nullptr, nullptr, "24h", "2026/10/25 12:00:00:000",
         "10/24 12:00@10/24 12:00 10/25 12:00@10/25 12:00"},
        {&berlin, nullptr, nullptr, "24h", "2026/10/25 12:00:00:000",
         "10/24 13:00@10/24 11:00 10/25 12:00@10/25 11:00"},
    };
    for (const auto& c : cases) {
        kvreport::PeriodRequest request;
        request.from = c.from != nullptr ? std::optional<Millis>(at(c.from)) : std::nullopt;
        request.to = c.to != nullptr ? std::optional<Millis>(at(c.to)) : std::nullopt;
        request.last = c.last != nullptr ? kvreport::parsePeriodLength(c.last) : std::nullopt;
        kvreport::ReportPeriod period = kvreport::resolvePeriod(request, c.zone);
        // Only a period with --last and no --to waits for its end; the test then ends it at the
        // given time, resolved in the zone when there is one.
        EXPECT_EQ(period.awaitsEnd(), c.end != nullptr) << c.edges;
        if (c.end != nullptr) {
            const kvreport::LocalTime end =
                c.zone != nullptr ? *c.zone->resolve(at(c.end)) : kvreport::LocalTime(at(c.end));
            kvreport::endPeriodAt(period, {end.written, end.later}, c.zone);
        }
        EXPECT_EQ(edgesText(period), c.edges);
    }
    // 2026/03/29 02:30 never happens in Berlin because the clocks go forward, so resolvePeriod
    // must throw a PeriodError naming the option, the time, the zone and the skipped span; if it
    // returns instead, the test fails.
    kvreport::PeriodRequest skipped;
    skipped.from = at("2026/03/29 02:30:00:000");
    try {
        kvreport::resolvePeriod(skipped, &berlin);
        ADD_FAILURE() << "a time the clocks skip was taken";
    } catch (const kvreport::PeriodError& error) {
        EXPECT_STREQ(error.what(),
                     "--from: time 2026/03/29 02:30:00:000 does not exist in Europe/Berlin: its clocks skip from "
                     "02:00:00 to 03:00:00");
    }
}

// A period that does not meet a history, or only at an instant, is refused
// with both; one that shares a moment with it, or covers it, is not.
TEST(ReportPeriodTest, APeriodOutsideAHistoryIsRefused) {
    // The history runs from 08:00 to 09:00. A period starting at 09:00:00:000 meets it only at
    // that instant and is refused, while one starting at 08:59:59:999 shares a millisecond and is
    // taken; the messages write open ends as the start or the end.
    const struct {
        const char* from;  // nullptr: open
        const char* to;
        const char* message;  // nullptr: taken
    } cases[] = {
        {"2026/12/01 09:00:00:001", nullptr,
         "web01.txt: the period from 2026/12/01 09:00:00:001 to the end lies outside its history, "
         "2026/12/01 08:00:00:000 to 2026/12/01 09:00:00:000"},
        {nullptr, "2026/12/01 07:59:59:999",
         "web01.txt: the period from the start to 2026/12/01 07:59:59:999 lies outside its history, "
         "2026/12/01 08:00:00:000 to 2026/12/01 09:00:00:000"},
        {"2026/12/01 09:00:00:000", "2026/12/01 10:00:00:000",
         "web01.txt: the period from 2026/12/01 09:00:00:000 to 2026/12/01 10:00:00:000 lies outside its history, "
         "2026/12/01 08:00:00:000 to 2026/12/01 09:00:00:000"},
        {"2026/12/01 08:59:59:999", "2026/12/01 10:00:00:000", nullptr},
        {"2026/12/01 07:00:00:000", "2026/12/01 10:00:00:000", nullptr},
        {"2026/12/01 08:10:00:000", "2026/12/01 08:20:00:000", nullptr},
    };
    for (const auto& c : cases) {
        kvreport::PeriodRequest request;
        request.from = c.from != nullptr ? std::optional<Millis>(at(c.from)) : std::nullopt;
        request.to = c.to != nullptr ? std::optional<Millis>(at(c.to)) : std::nullopt;
        const kvreport::ReportPeriod period = kvreport::resolvePeriod(request, nullptr);
        // Stays taken when requirePeriodMeetsHistory does not throw, so the cases with no message
        // compare equal.
        std::string message = "taken";
        try {
            kvreport::requirePeriodMeetsHistory(period, at("2026/12/01 08:00:00:000"), at("2026/12/01 09:00:00:000"),
                                                "web01.txt");
        } catch (const kvreport::PeriodError& error) {
            message = error.what();
        }
        // Names the case by its from time, or by its to time when from is open.
        EXPECT_EQ(message, c.message != nullptr ? c.message : "taken") << (c.from ? c.from : c.to);
    }
}

TEST(ReportTargetTest, ATargetIsAPercentageAbove0UpTo100WithFourDecimalsAtMost) {
    // Trailing zeros are dropped when shown, so 99.90 shows 99.9 % and 100.0000 shows 100 %. A
    // leading zero as in 050 is taken, yet 0100 is refused, as are five decimals, a bare point on
    // either side, a sign, a comma, an exponent, a trailing space or percent sign, and nan.
    const struct {
        const char* text;
        const char* shown;  // nullptr: refused
    } cases[] = {
        {"99.9", "99.9 %"},    {"99.95", "99.95 %"},  {"99.9999", "99.9999 %"},
        {"100", "100 %"},      {"100.0000", "100 %"}, {"0.0001", "0.0001 %"},
        {"050", "50 %"},       {"99.90", "99.9 %"},   {"0", nullptr},
        {"0.0000", nullptr},   {"100.0001", nullptr}, {"101", nullptr},
        {"99.99999", nullptr}, {"99.", nullptr},      {".9", nullptr},
        {"-99", nullptr},      {"+99", nullptr},      {"99,9", nullptr},
        {"1e2", nullptr},      {"99.9 ", nullptr},    {"99.9%", nullptr},
        {"0100", nullptr},     {"", nullptr},         {"nan", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<kvreport::Target> target = kvreport::parseTarget(c.text);
        EXPECT_EQ(target ? kvreport::targetText(*target) : "refused", c.shown != nullptr ? c.shown : "refused")
            << c.text;
    }
}

// A host's budget is its observed time less the target, rounded down: down
// time up to it, exactly it too, meets the target; a host never observed is
// not judged.
TEST(ReportTargetTest, AHostMeetsTheTargetWithinItsBudget) {
    // Observed time is up plus down. At 99.95 with 1999 ms observed, the allowance of 0.9995 ms
    // rounds down to 0, so 1 ms down misses by 1 ms. At 0.0001 with 3600000 ms down, 99.9999 % of
    // an hour is 3599996.4 ms, rounded down to 3599996, so the miss is 4 ms.
    const struct {
        const char* target;
        Millis up, down;
        const char* brief;
        const char* text;
    } cases[] = {
        {"99.9", 999000, 1000, "met, 00:00:00.000 left",
         "99.9 % met: down 00:00:01.000 of 00:00:01.000 allowed, 00:00:00.000 left"},
        {"99.9", 998999, 1001, "missed by 00:00:00.001",
         "99.9 % missed: down 00:00:01.001 of 00:00:01.000 allowed, exceeded by 00:00:00.001"},
        {"99.9", 3600000 - 1000, 1000, "met, 00:00:02.600 left",
         "99.9 % met: down 00:00:01.000 of 00:00:03.600 allowed, 00:00:02.600 left"},
        {"99.95", 1998, 1, "missed by 00:00:00.001",
         "99.95 % missed: down 00:00:00.001 of 00:00:00.000 allowed, exceeded by 00:00:00.001"},
        {"100", 3600000, 0, "met, 00:00:00.000 left",
         "100 % met: down 00:00:00.000 of 00:00:00.000 allowed, 00:00:00.000 left"},
        {"0.0001", 0, 3600000, "missed by 00:00:00.004",
         "0.0001 % missed: down 01:00:00.000 of 00:59:59.996 allowed, exceeded by 00:00:00.004"},
        {"99.9", 0, 0, "not judged",
         "99.9 % not judged: the host's status was never observed, so it neither met nor missed it"},
    };
    // Each case's figures are kept so the tally can judge all seven hosts against one target
    // afterwards.
    std::vector<kvreport::HostFigures> hosts(std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        kvreport::HostFigures& host = hosts[i];
        host.up = c.up;
        host.down = c.down;
        const kvreport::Target target = *kvreport::parseTarget(c.target);
        EXPECT_EQ(kvreport::budgetBrief(host, target), c.brief) << c.text;
        EXPECT_EQ(kvreport::budgetText(host, target), c.text);
    }
    // Against 99.9 %, the host from the 99.95 case, 1 ms down of 1999 with 1 ms allowed, meets the
    // target, so the hosts split into two missed (the second and sixth), four met and the one
    // never observed.
    EXPECT_EQ(kvreport::tallyText(hosts, *kvreport::parseTarget("99.9")),
              "99.9 %: 2 hosts missed it, 4 met it, 1 not judged (status never observed)");
}

}  // namespace
