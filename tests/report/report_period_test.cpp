// kvlnreport over a period (--from, --to, --last) and against a target
// (--target): the summary, the JSON and the CSV, the period that misses a
// history, the command lines refused, and the exit status of a missed target.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "report_fixture.h"

namespace {

// Builds record lines dated 2026/12/01 from pairs of time and event field, each ending in a comma
// and a line feed. Callers pad the event field to 14 characters, as in the histories.
std::string eventLines(const std::vector<std::pair<const char*, const char*>>& events) {
    std::string text;
    for (const auto& event : events) {
        const bool link = std::string(event.second).find("->") != std::string::npos;
        text += std::string("2026/12/01 ") + event.first + "," + event.second +
                (link ? "[web01 192.0.2.10],\n" : "[web01(192.0.2.10)],\n");
    }
    return text;
}

// The manual page's example: down from 01:50 to 02:30 and from 02:50 to
// 03:20, the link down from 02:40 to 03:30.
const std::string kEvents = eventLines({{"00:10:00:000", "UP            "},
                                        {"01:50:00:000", "DOWN          "},
                                        {"02:10:00:000", "ICMP SEND     "},
                                        {"02:30:00:000", "UP            "},
                                        {"02:40:00:000", "UP -> DOWN    "},
                                        {"02:50:00:000", "DOWN          "},
                                        {"03:20:00:000", "UP            "},
                                        {"03:30:00:000", "DOWN -> UP    "}});
// The header spans 00:00 to 09:00, so every period the tests choose inside that day lies in this
// history.
const std::string kHistory = reportHeader("2026/12/01 00:00:00:000", "2026/12/01 09:00:00:000") + kEvents;

// Traced for 02:00 to 03:00: down from 02:00 (carried over from 01:50) to 02:30 is 30 min, and
// from 02:50 to the period's end is 10 min. That gives 40 min down and 20 of 60 min up, which is
// 33.33 %. The link is down from 02:40 to 03:00, 20 min. The ICMP SEND at 02:10 is the one poll,
// and the 50 min from it to 03:00 is the longest gap.
const char kPeriodSummary[] = R"(period           2026/12/01 02:00:00:000 to 2026/12/01 03:00:00:000, 01:00:00.000

web01.txt: web01(192.0.2.10), MSG form
  window           2026/12/01 02:00:00:000 to 2026/12/01 03:00:00:000, 01:00:00.000
  history          2026/12/01 00:00:00:000 to 2026/12/01 09:00:00:000 (the window is its part in the period)
  observed         01:00:00.000
  availability     33.33 %
  outages          2, down 00:40:00.000 in all, longest 00:30:00.000, mean time to recover - (none ended)
  link down        1 period, 00:20:00.000 in all
  auto recoveries  0
  polls            1, longest gap 00:50:00.000
  clock steps      0

  #  start                    end                      duration      ended
  1  2026/12/01 02:00:00:000  2026/12/01 02:30:00:000  00:30:00.000  UP, began before the period
  2  2026/12/01 02:50:00:000  2026/12/01 03:00:00:000  00:10:00.000  ongoing
)";

// Down at 01:50 is down at 02:00: the outage began before the period, and
// the one open at its end is cut there, ongoing; the JSON and the CSV say so.
TEST_F(ReportCommandTest, APeriodReportsItsPartOfTheHistory) {
    put("web01.txt", kHistory);
    // Both spellings of an option are used, a separate argument and "--to=value", with times that
    // omit the seconds or the milliseconds.
    const kvtest::RunResult result = report(
        {"--from", "2026/12/01 02:00", "--to=2026/12/01 03:00:00", "--json", "r.json", "--csv", "r.csv", "web01.txt"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, kPeriodSummary);
    // The CSV uses CRLF line ends. 1800000 ms is the 30 min outage carried in from before the
    // period (began "before"), and 600000 ms is the 10 min one cut at 03:00.
    EXPECT_EQ(read("r.csv"),
              "host,start,end,duration_ms,ended,began,incident\r\n"
              "web01.txt,2026/12/01 02:00:00:000,2026/12/01 02:30:00:000,1800000,UP,before,\r\n"
              "web01.txt,2026/12/01 02:50:00:000,2026/12/01 03:00:00:000,600000,ongoing,DOWN,\r\n");
    const nlohmann::json json = nlohmann::json::parse(read("r.json"));
    // Neither --last nor --tz is given, so both are null. The duration is one hour, 3600000 ms.
    EXPECT_EQ(json.at("period"), nlohmann::json::parse(R"({"from": "2026/12/01 02:00:00:000",
        "to": "2026/12/01 03:00:00:000", "duration_ms": 3600000, "last": null, "zone": null})"));
    const nlohmann::json& host = json.at("hosts").at(0);
    EXPECT_EQ(host.at("window").at("duration_ms"), 3600000);
    // The link went down at 02:40, inside the period. It came back at 03:30, after the period, so
    // the list entry ends "ongoing".
    EXPECT_EQ(host.at("link_down").at("list").at(0).at("began"), "DOWN");
    EXPECT_EQ(host.at("link_down").at("list").at(0).at("ended"), "ongoing");
    // Only the four records inside 02:00 to 03:00 count: ICMP SEND at 02:10, UP at 02:30, UP ->
    // DOWN at 02:40 and DOWN at 02:50.
    EXPECT_EQ(host.at("records"), 4);
}

// --last ends where the histories end, the latest of them, and an open end
// is where they end (a window that runs backwards by its later end, one
// whose header leaves its end empty by its last record line); with --tz the
// times of the period are the zone's.
TEST_F(ReportCommandTest, LastEndsWhereTheLatestHistoryEnds) {
    put("web01.txt", kHistory);
    // The header leaves its end empty, so the history ends at its last record line, 03:30. With
    // --last 1h that gives 02:30 to 03:30, down 30 min from 02:50 to 03:20.
    put("open.txt", reportHeader("2026/12/01 00:00:00:000", "") + kEvents);
    // This history ends at 08:30, before web01.txt's 09:00. The later end, 09:00, sets the period,
    // and this file's window is cut to 08:30.
    put("early.txt", reportHeader("2026/12/01 00:00:00:000", "2026/12/01 08:30:00:000") +
                         eventLines({{"00:10:00:000", "UP            "}}));
    // The header runs backwards, 08:30 to 08:10, with no records. The period ends at its later
    // time, 08:30, yet the window is reported as written, 08:30-08:10.
    put("back.txt", reportHeader("2026/12/01 08:30:00:000", "2026/12/01 08:10:00:000"));
    // In Europe/Berlin on this date the hour from 02:00 repeats, so the UP at 02:10 follows the
    // DOWN at 02:30. From the first 02:00 to the second 02:20 is 80 min, 4800000 ms, and down from
    // 02:30 to the later 02:10 is 40 min. With --last 2h the period starts at the second 02:00,
    // leaving only 10 min down.
    put("fall.txt", reportHeader("2026/10/25 01:00:00:000", "2026/10/25 04:00:00:000") +
                        "2026/10/25 01:00:00:000,UP            [web01(192.0.2.10)],\n"
                        "2026/10/25 02:30:00:000,DOWN          [web01(192.0.2.10)],\n"
                        "2026/10/25 02:10:00:000,UP            [web01(192.0.2.10)],\n");
    const struct {
        std::vector<std::string> arguments;
        const char* period;   // the JSON's
        const char* windows;  // each host's window and down time
    } cases[] = {
        {{"--last", "1h", "early.txt", "web01.txt"},
         R"({"from": "2026/12/01 08:00:00:000", "to": "2026/12/01 09:00:00:000", "duration_ms": 3600000,
             "last": "1h", "zone": null})",
         "08:00-08:30 0 08:00-09:00 0"},
        {{"--last", "1h", "open.txt"},
         R"({"from": "2026/12/01 02:30:00:000", "to": "2026/12/01 03:30:00:000", "duration_ms": 3600000,
             "last": "1h", "zone": null})",
         "02:30-03:30 1800000"},
        {{"--last", "1h", "--to", "2026/12/01 03:00", "web01.txt"},
         R"({"from": "2026/12/01 02:00:00:000", "to": "2026/12/01 03:00:00:000", "duration_ms": 3600000,
             "last": "1h", "zone": null})",
         "02:00-03:00 2400000"},
        {{"--from", "2026/12/01 08:15", "early.txt", "web01.txt"},
         R"({"from": "2026/12/01 08:15:00:000", "to": "2026/12/01 09:00:00:000", "duration_ms": 2700000,
             "last": null, "zone": null})",
         "08:15-08:30 0 08:15-09:00 0"},
        {{"--from", "2026/12/01 08:00", "back.txt"},
         R"({"from": "2026/12/01 08:00:00:000", "to": "2026/12/01 08:30:00:000", "duration_ms": 1800000,
             "last": null, "zone": null})",
         "08:30-08:10 0"},
        {{"--tz", "Europe/Berlin", "--from", "2026/10/25 02:00", "--to", "2026/10/25 02:20", "fall.txt"},
         R"({"from": "2026/10/25 02:00:00:000", "to": "2026/10/25 02:20:00:000", "duration_ms": 4800000,
             "last": null, "zone": "Europe/Berlin"})",
         "02:00-02:20 2400000"},
        {{"--tz", "Europe/Berlin", "--last", "2h", "fall.txt"},
         R"({"from": "2026/10/25 02:00:00:000", "to": "2026/10/25 04:00:00:000", "duration_ms": 7200000,
             "last": "2h", "zone": "Europe/Berlin"})",
         "02:00-04:00 600000"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments{"--json", "r.json"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const kvtest::RunResult result = report(arguments);
        ASSERT_EQ(result.status, 0) << result.err;
        const nlohmann::json json = nlohmann::json::parse(read("r.json"));
        EXPECT_EQ(json.at("period"), nlohmann::json::parse(c.period)) << c.period;
        std::string windows;
        // Each host adds "hh:mm-hh:mm down_ms" to one string, so a single comparison checks every
        // window in order.
        for (const nlohmann::json& host : json.at("hosts")) {
            const nlohmann::json& window = host.at("window");
            // Character 11 of "YYYY/MM/DD hh:mm:ss:mmm" starts the hour, so substr(11, 5) keeps
            // hh:mm.
            windows += (windows.empty() ? "" : " ") + window.at("from").at("time").get<std::string>().substr(11, 5) +
                       "-" + window.at("to").at("time").get<std::string>().substr(11, 5) + " " +
                       std::to_string(host.at("down_ms").get<long long>());
        }
        EXPECT_EQ(windows, c.windows) << c.period;
    }
}

// A period that misses a history altogether is a failure that names the
// file, and no output is written.
TEST_F(ReportCommandTest, APeriodOutsideAHistoryFails) {
    put("web01.txt", kHistory);
    // A day before the others: with --last 24h over it and web01.txt the period is 11/30 09:00 to
    // 12/01 09:00. That only meets this history's end, and it still counts as outside.
    put("old.txt", reportHeader("2026/11/30 00:00:00:000", "2026/11/30 09:00:00:000"));
    // An open end stops at the last record, 00:10, so a period from 00:20 misses this file.
    put("open.txt", reportHeader("2026/12/01 00:00:00:000", "") + eventLines({{"00:10:00:000", "UP            "}}));
    // The only record line lacks its closing line feed, and that read error is what gets reported
    // rather than the missed period.
    put("cut.txt", reportHeader("2026/12/01 00:00:00:000", "") + "2026/12/01 00:10:00:000,UP            [web01],");
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"--from", "2026/12/02 00:00", "web01.txt"},
         "web01.txt: the period from 2026/12/02 00:00:00:000 to the end lies outside its history, "
         "2026/12/01 00:00:00:000 to 2026/12/01 09:00:00:000"},
        {{"--from", "2026/11/01 00:00", "--to", "2026/11/30 23:59:59:999", "web01.txt"},
         "web01.txt: the period from 2026/11/01 00:00:00:000 to 2026/11/30 23:59:59:999 lies outside its history, "
         "2026/12/01 00:00:00:000 to 2026/12/01 09:00:00:000"},
        {{"--last", "24h", "web01.txt", "old.txt"},
         "old.txt: the period from 2026/11/30 09:00:00:000 to 2026/12/01 09:00:00:000 lies outside its history, "
         "2026/11/30 00:00:00:000 to 2026/11/30 09:00:00:000"},
        {{"--from", "2026/12/01 00:20", "open.txt"},
         "open.txt: the period from 2026/12/01 00:20:00:000 to the end lies outside its history, "
         "2026/12/01 00:00:00:000 to 2026/12/01 00:10:00:000"},
        // The line that was to end the window cannot be read: that is the failure.
        {{"--from", "2026/12/01 00:20", "cut.txt"},
         "cut.txt:3: the last line has no line feed (is the file cut short?)"},
    };
    for (const auto& c : cases) {
        // Both HTML and JSON are requested, so the check below shows a failure writes neither of
        // them and prints no summary.
        std::vector<std::string> arguments{"--html", "r.html", "--json", "r.json"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const kvtest::RunResult result = report(arguments);
        EXPECT_EQ(result.status, 1) << c.message;
        EXPECT_EQ(result.err, std::string("kvlnreport: ") + c.message + "\n");
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(has("r.html") || has("r.json")) << c.message;
    }
}

// Each refusal exits with status 2 and prints its message followed by the whole help text. Feb 30
// is no date, "w" is no unit, 100.5 is above 100, and 02:30 on 2026/03/29 is skipped by Berlin's
// clocks.
TEST_F(ReportCommandTest, BadPeriodsAndTargetsAreUsageErrors) {
    put("web01.txt", kHistory);
    // The help is captured once from a good run, so every error must end with exactly that text.
    const std::string help = report({"--help"}).out;
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--from", "2026/12/01"},
         "--from: '2026/12/01' is no time \"YYYY/MM/DD hh:mm\" (seconds and milliseconds optional: "
         "\"YYYY/MM/DD hh:mm:ss:mmm\")"},
        {{"--to", "2026/02/30 00:00"},
         "--to: '2026/02/30 00:00' is no time \"YYYY/MM/DD hh:mm\" (seconds and milliseconds optional: "
         "\"YYYY/MM/DD hh:mm:ss:mmm\")"},
        {{"--last", "1w"},
         "--last: '1w' is no length such as 90m, 24h or 7d (a whole number above 0 and s, m, h or d)"},
        {{"--target", "100.5"},
         "--target: '100.5' is no percentage above 0 and at most 100 with at most 4 decimals, such as 99.9"},
        {{"--target", "99.9", "--target", "99"}, "--target given twice"},
        {{"--from", "2026/12/01 02:00", "--last", "1h"}, "--from and --last exclude each other"},
        {{"--from", "2026/12/01 02:00", "--to", "2026/12/01 02:00"}, "--to must come after --from"},
        {{"--tz", "Europe/Berlin", "--to", "2026/03/29 02:30"},
         "--to: time 2026/03/29 02:30:00:000 does not exist in Europe/Berlin: its clocks skip from 02:00:00 to "
         "03:00:00"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.first;
        arguments.push_back("web01.txt");
        const kvtest::RunResult result = report(arguments);
        EXPECT_EQ(result.status, 2) << c.second;
        EXPECT_EQ(result.err, "kvlnreport: " + c.second + "\n" + help);
    }
}

// Down 30 s, 36 s and 37 s in an hour against 99 % (36 s allowed): met, met
// exactly, missed by a second; a host never observed is not judged. A miss
// gives exit status 3 once every output is written.
TEST_F(ReportCommandTest, TargetsAreJudgedAndAMissGivesExitStatus3) {
    // Each history is one hour, up at 08:00 with one outage between down and up. 1 % of 3600 s
    // gives 36 s allowed under the 99 % target.
    const auto outage = [](const char* down, const char* up) {
        return reportHeader("2026/12/01 08:00:00:000", "2026/12/01 09:00:00:000") +
               eventLines({{"08:00:00:000", "UP            "}, {down, "DOWN          "}, {up, "UP            "}});
    };
    put("met.txt", outage("08:10:00:000", "08:10:30:000"));
    put("exact.txt", outage("08:20:00:000", "08:20:36:000"));
    // 37 s down leaves 3563 of 3600 s up, 98.97 %, one second over the 36 s allowed.
    put("missed.txt", outage("08:30:00:000", "08:30:37:000"));
    // This file has only a poll and never a status, so it is the host that is not judged.
    put("silent.txt", reportHeader("2026/12/01 08:00:00:000", "2026/12/01 09:00:00:000") +
                          eventLines({{"08:05:00:000", "ICMP SEND     "}}));
    const struct {
        std::vector<std::string> files;
        int status;
        std::vector<std::string> lines;  // among the summary's
    } cases[] = {
        {{"met.txt", "exact.txt", "silent.txt"},
         0,
         {"target           99 %: 0 hosts missed it, 2 met it, 1 not judged (status never observed)",
          "  1  exact.txt   down 00:00:36.000  availability 99.00 %   1 outage      target met, 00:00:00.000 left",
          "  target           99 % met: down 00:00:30.000 of 00:00:36.000 allowed, 00:00:06.000 left",
          "  target           99 % not judged: the host's status was never observed, so it neither met nor missed "
          "it"}},
        {{"met.txt", "missed.txt", "silent.txt"},
         3,
         {"target           99 %: 1 host missed it, 1 met it, 1 not judged (status never observed)",
          "  1  missed.txt  down 00:00:37.000  availability 98.97 %   1 outage      target missed by 00:00:01.000",
          "  3  silent.txt  down 00:00:00.000  availability unknown   0 outages     target not judged",
          "  target           99 % missed: down 00:00:37.000 of 00:00:36.000 allowed, exceeded by 00:00:01.000"}},
        {{"silent.txt"},
         0,
         {"target           99 %: 0 hosts missed it, 0 met it, 1 not judged (status never observed)"}},
    };
    for (const auto& c : cases) {
        // HTML and JSON are requested so that even a missed target, exit 3, is shown to write both
        // files.
        std::vector<std::string> arguments{"--target", "99", "--json", "r.json", "--html", "r.html"};
        arguments.insert(arguments.end(), c.files.begin(), c.files.end());
        const kvtest::RunResult result = report(arguments);
        EXPECT_EQ(result.status, c.status) << result.err;
        const std::vector<std::string> lines = kvtest::lines(result.out);
        // Each expected line need only appear somewhere in the summary, in any order.
        for (const std::string& line : c.lines) {
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\nin\n" << result.out;
        }
        const nlohmann::json json = nlohmann::json::parse(read("r.json"));
        EXPECT_EQ(json.at("target").at("percent"), 99);
        bool missed = false;
        for (const nlohmann::json& host : json.at("hosts")) {
            // A host that was not judged has met null, which is not false, so only a real miss
            // sets this flag.
            missed = missed || host.at("budget").at("met") == false;
        }
        EXPECT_EQ(missed, c.status == 3);
        // The closing tag shows the page was written through to its end.
        EXPECT_NE(read("r.html").find("</html>"), std::string::npos);
    }
    // r.json now holds the last case, silent.txt alone, whose budget fields are all null.
    const nlohmann::json json = nlohmann::json::parse(read("r.json"));
    EXPECT_EQ(json.at("hosts").at(0).at("budget"),
              nlohmann::json::parse(R"({"met": null, "allowed_ms": null, "used_ms": null, "left_ms": null,
                                        "exceeded_ms": null})"));
}

}  // namespace
