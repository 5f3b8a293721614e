// Hosts down together, end to end: kvlnscan output files of several hosts,
// the incidents their outages make in the summary, the JSON and the CSV;
// those of a fleet from kvtracegen against its truth; and a summary of a
// thousand hosts that stays short.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "report_fixture.h"

namespace {

using Json = nlohmann::json;

struct Change {
    const char* time;   // hh:mm:ss:mmm on 2026/12/01
    const char* label;  // "UP" or "DOWN"
};

// A host's file, window 08:00 to 09:00, up from 08:00:01 until its changes.
std::string hostFile(const std::string& name, const std::vector<Change>& changes) {
    std::string text = reportHeader("2026/12/01 08:00:00:000", "2026/12/01 09:00:00:000") +
                       "2026/12/01 08:00:01:000,UP            [" + name + "],\n";
    for (const Change& change : changes) {
        text += "2026/12/01 " + std::string(change.time) + "," + change.label +
                std::string(14 - std::string(change.label).size(), ' ') + "[" + name + "],\n";
    }
    return text;
}

struct HostCase {
    const char* name;
    std::vector<Change> changes;
};

// The last column of each row of the CSV, joined by blanks, "-" when empty.
std::string incidentColumn(const std::string& csv) {
    std::string column;
    for (std::string line : kvtest::lines(csv.substr(csv.find('\n') + 1))) {
        line.pop_back();  // the CR
        const std::string value = line.substr(line.rfind(',') + 1);
        column += (column.empty() ? "" : " ") + (value.empty() ? "-" : value);
    }
    return column;
}

std::string summaryIncidents(const std::string& summary) {
    const std::size_t from = summary.find("hosts down together");
    return summary.substr(from, summary.find("\n\n", from) + 1 - from);
}

TEST_F(ReportCommandTest, IncidentsAreInTheSummaryTheJsonAndTheCsv) {
    const struct {
        const char* name;
        std::vector<HostCase> hosts;
        const char* summary;  // from "hosts down together" to the blank line
        const char* column;   // the CSV's incident column, a row after the other
        const char* numbers;  // of the JSON's incidents
    } cases[] = {
        {"a chain, a pair apart and a host down twice",
         {{"web01", {{"08:10:00:000", "DOWN"}, {"08:20:00:000", "UP"}, {"08:40:00:000", "DOWN"}}},
          {"db01", {{"08:15:00:000", "DOWN"}, {"08:30:00:000", "UP"}}},
          {"gw01",
           {{"08:25:00:000", "DOWN"},
            {"08:26:00:000", "UP"},
            {"08:27:00:000", "DOWN"},
            {"08:29:00:000", "UP"},
            {"08:50:00:000", "DOWN"},
            {"08:55:00:000", "UP"}}}},
         "hosts down together: 2 incidents (outages of hosts that overlap), most hosts first\n"
         "  #  hosts  start                    end                      duration      longest outage\n"
         "  1      3  2026/12/01 08:10:00:000  2026/12/01 08:30:00:000  00:20:00.000  00:15:00.000  db01.txt\n"
         "     4 outages of web01.txt, db01.txt and gw01.txt\n"
         "  2      2  2026/12/01 08:40:00:000  2026/12/01 09:00:00:000  00:20:00.000  00:20:00.000  web01.txt\n"
         "     2 outages of web01.txt and gw01.txt\n",
         "1 2 1 1 1 2",
         "1 2 "},
        {"touching, an outage of no time and one across a clock step",
         {{"web01", {{"08:10:00:000", "DOWN"}, {"08:20:00:000", "UP"}}},
          {"db01",
           {{"08:20:00:000", "DOWN"}, {"08:30:00:000", "UP"}, {"08:40:00:000", "DOWN"}, {"08:15:00:000", "UP"}}},
          {"gw01", {{"08:12:00:000", "DOWN"}, {"08:12:00:000", "UP"}}}},
         "hosts down together: none (no outages of two hosts overlap)\n",
         "- - - -",
         ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments{"--json", "r.json", "--csv", "r.csv"};
        for (const HostCase& host : c.hosts) {
            arguments.push_back(put(std::string(host.name) + ".txt", hostFile(host.name, host.changes)));
        }
        const kvtest::RunResult result = report(arguments);
        ASSERT_EQ(result.status, 0) << c.name << ": " << result.err;
        EXPECT_EQ(summaryIncidents(result.out), c.summary) << c.name;
        EXPECT_EQ(incidentColumn(read("r.csv")), c.column) << c.name;
        const Json incidents = Json::parse(read("r.json")).at("incidents");
        std::string numbers;
        for (const Json& incident : incidents) {
            numbers += std::to_string(incident.at("number").get<int>()) + " ";
        }
        EXPECT_EQ(numbers, c.numbers) << c.name;
    }
}

TEST_F(ReportCommandTest, TheJsonDescribesEachIncident) {
    put("web01.txt", hostFile("web01", {{"08:10:00:000", "DOWN"}, {"08:20:00:000", "UP"}}));
    put("db01.txt", hostFile("db01(192.0.2.20)", {{"08:15:00:000", "DOWN"}, {"08:30:00:500", "UP"}}));
    const kvtest::RunResult result = report({"--json", "r.json", "web01.txt", "db01.txt"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Json::parse(read("r.json")).at("incidents"), Json::parse(R"json([
      {"number": 1, "start": "2026/12/01 08:10:00:000", "end": "2026/12/01 08:30:00:500", "duration_ms": 1200500,
       "hosts": ["web01.txt", "db01.txt"],
       "outages": [{"host": "web01.txt", "outage": 1}, {"host": "db01.txt", "outage": 1}],
       "longest": {"host": "db01.txt", "outage": 1,
                   "start": {"time": "2026/12/01 08:15:00:000", "at_ms": 900000},
                   "end": {"time": "2026/12/01 08:30:00:500", "at_ms": 1800500},
                   "duration_ms": 900500, "ended": "UP", "began": "DOWN"}}])json"));
}

// "start end hosts outages longest-host longest-start" of an incident, the
// hosts by their names.
std::string incidentKey(const std::string& start, const std::string& end, const std::vector<std::string>& hosts,
                        std::size_t outages, const std::string& longestHost, const std::string& longestStart) {
    std::string key = start + " " + end + " [";
    for (const std::string& host : hosts) {
        key += host + " ";
    }
    return key + "] " + std::to_string(outages) + " " + longestHost + " " + longestStart;
}

// The host's own name, from its piece "NAME(ADDRESS)".
std::string hostName(const Json& report, const std::string& name) {
    for (const Json& host : report.at("hosts")) {
        if (host.at("name") == name) {
            const std::string piece = host.at("piece");
            return piece.substr(0, piece.find('('));
        }
    }
    return "?" + name;
}

std::set<std::string> reportedIncidents(const Json& report) {
    std::set<std::string> keys;
    for (const Json& incident : report.at("incidents")) {
        std::vector<std::string> hosts;
        for (const Json& host : incident.at("hosts")) {
            hosts.push_back(hostName(report, host));
        }
        const Json& longest = incident.at("longest");
        keys.insert(incidentKey(incident.at("start"), incident.at("end"), hosts, incident.at("outages").size(),
                                hostName(report, longest.at("host")), longest.at("start").at("time")));
    }
    return keys;
}

std::set<std::string> truthIncidents(const Json& truth) {
    std::set<std::string> keys;
    for (const Json& incident : truth.at("incidents")) {
        const Json& longest = incident.at("longest_outage");
        keys.insert(incidentKey(incident.at("start"), incident.at("end"), incident.at("hosts"), incident.at("outages"),
                                longest.at("host"), longest.at("start")));
    }
    return keys;
}

// A fleet from kvtracegen, each host through kvlnscan: web01's file holds
// web010 as well (-h matches part of a name), so web010 gets no file of its
// own. The incidents found are those the truth lists.
TEST_F(ReportCommandTest, IncidentsOfAFleetEqualTheTruth) {
    generateTraces({"--fleet", "8", "--poll-interval", "30", "-n", "20000", "--seed", "3", "-o", "trc/KvPinger#2.trc",
                    "--split", "10000", "--second", "trc/KvPinger#1.trc", "--truth", "truth.json"});
    const Json truth = Json::parse(read("truth.json"));
    std::vector<std::string> arguments{"--json", "r.json"};
    for (const Json& host : truth.at("hosts")) {
        const std::string name = host.at("name");
        if (name != "web010") {
            scanHost(host.at("address"), name, name + ".txt");
            arguments.push_back(name + ".txt");
        }
    }
    const kvtest::RunResult result = report(arguments);
    ASSERT_EQ(result.status, 0) << result.err;
    const Json json = Json::parse(read("r.json"));
    ASSERT_EQ(json.at("hosts").size(), 8u);
    ASSERT_GE(truth.at("incidents").size(), 20u);
    EXPECT_EQ(reportedIncidents(json), truthIncidents(truth));
}

// A thousand hosts: the first thirty down together, then the others in
// turn, two a minute, so that each minute after the first holds an incident. The summary ranks twenty, lists twenty
// incidents, names ten hosts of each, and shows the figures of the ranked hosts only.
TEST_F(ReportCommandTest, TheSummaryOfAThousandHostsStaysShort) {
    std::vector<std::string> arguments;
    for (int host = 0; host < 1000; ++host) {
        char name[16], down[16], up[16];
        std::snprintf(name, sizeof(name), "h%04d", host);
        const int minute = host < 30 ? 0 : 1 + (host - 30) / 2 % 59;
        std::snprintf(down, sizeof(down), "08:%02d:10:000", minute);
        std::snprintf(up, sizeof(up), "08:%02d:%02d:000", minute, host < 30 ? 50 : 40);
        arguments.push_back(put(std::string(name) + ".txt", hostFile(name, {{down, "DOWN"}, {up, "UP"}})));
    }
    const kvtest::RunResult result = report(arguments);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = kvtest::lines(result.out);
    EXPECT_LT(lines.size(), 400u);
    EXPECT_EQ(lines[1], "   1  h0000.txt  down 00:00:40.000  availability 98.88 %   1 outage");
    EXPECT_EQ(lines[21], "  and 980 more hosts (every host: --html FILE or --json FILE)");
    EXPECT_EQ(lines[23], "hosts down together: 60 incidents (outages of hosts that overlap), most hosts first");
    EXPECT_EQ(lines[26],
              "      30 outages of h0000.txt, h0001.txt, h0002.txt, h0003.txt, h0004.txt, h0005.txt, h0006.txt, "
              "h0007.txt, h0008.txt, h0009.txt and 20 more");
    EXPECT_EQ(lines[65],
              "  and 40 more incidents (every incident: --json FILE; the incident of each outage: --csv FILE)");
    EXPECT_EQ(lines[67], "the 20 worst hosts, in input order:");
    EXPECT_EQ(linesAfter(result.out, "  window ").size(), 20u);
}

}  // namespace
