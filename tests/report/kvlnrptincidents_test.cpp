// Hosts down together, as a table: outages of hosts A, B, C ... and the
// incidents they make, worst first.
#include "kvlnrptincidents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvreport::kMinute;
using kvreport::Millis;

// One outage in a case's table. Its host is a capital letter from 'A', and its times are whole
// minutes after 08:00, so each case reads as a small timeline.
struct Down {
    char host;        // 'A', 'B', ...: the hosts in that order
    Millis from, to;  // minutes after 08:00
};

// The base instant of every case. The 23 is the length of the literal, and the result is
// dereferenced unchecked, so the literal must parse.
const Millis k0800 = *kvreport::parseDateTime("2026/12/01 08:00:00:000", 23);

// Turns minutes after 08:00 into a Moment. The instant goes into the first and third fields and
// the bare offset into the second; for example, moment(5) holds 08:05 twice and five kMinute in
// between.
kvreport::Moment moment(Millis minutes) {
    return {k0800 + minutes * kMinute, minutes * kMinute, k0800 + minutes * kMinute};
}

// Builds a fleet from a case's outages. Each host's list keeps the order of the table, so "A2" is
// A's second row. findIncidents runs only once every host is filled in.
kvreport::Fleet fleetOf(const std::vector<Down>& downs) {
    kvreport::Fleet fleet;
    for (const Down& down : downs) {
        // The letter minus 'A' is the host's index. 'C' given before 'A' still lands at index 2,
        // and letters skipped in a table become hosts with no outages.
        const std::size_t host = static_cast<std::size_t>(down.host - 'A');
        if (fleet.hosts.size() <= host) {
            fleet.hosts.resize(host + 1);
        }
        // The third field is the ongoing flag, as in a Period: none of these outages is open at
        // the end.
        fleet.hosts[host].outages.push_back({moment(down.from), moment(down.to), false});
    }
    fleet.incidents = kvreport::findIncidents(fleet.hosts);
    return fleet;
}

// "A2" for the second outage of host A.
std::string name(const kvreport::OutageRef& ref) {
    // Maps the host index back to its letter and makes the outage number 1-based, so {0, 1} reads
    // "A2".
    return std::string(1, static_cast<char>('A' + ref.host)) + std::to_string(ref.outage + 1);
}

// "08:05-08:20 AB: A1 B1 A2, longest B1" per incident, worst first.
std::string incidentsText(const kvreport::Fleet& fleet) {
    std::string text;
    for (const kvreport::Incident& incident : fleet.incidents) {
        // text() gives "2026/12/01 08:05:00:000", so substr(11, 5) keeps the hour and minute
        // "08:05". Incidents are separated by " | " in the order the fleet lists them.
        text += (text.empty() ? "" : " | ") + kvreport::incidentStart(fleet.hosts, incident).text().substr(11, 5) +
                "-" + kvreport::incidentEnd(fleet.hosts, incident).text().substr(11, 5) + " ";
        for (const std::size_t host : incident.hosts) {
            text += static_cast<char>('A' + host);
        }
        text += ":";
        for (const kvreport::OutageRef& ref : incident.outages) {
            text += " " + name(ref);
        }
        text += ", longest " + name(incident.longest);
    }
    return text;
}

// Each case gives the incidents as text, or "" for none. Together they pin the rules: strict
// overlap only, chains joining hosts that never meet, a host's own overlapping outages joining
// nothing, and ranking by host count, then length, then start.
TEST(ReportIncidentsTest, OverlappingOutagesOfHostsMakeIncidentsWorstFirst) {
    const struct {
        const char* name;
        std::vector<Down> downs;
        const char* incidents;
    } cases[] = {
        {"none", {}, ""},
        {"one host alone", {{'A', 0, 10}, {'A', 20, 30}}, ""},
        {"two hosts overlapping", {{'A', 0, 10}, {'B', 5, 15}}, "08:00-08:15 AB: A1 B1, longest A1"},
        {"a chain: A and C never meet",
         {{'A', 0, 10}, {'B', 8, 20}, {'C', 15, 30}},
         "08:00-08:30 ABC: A1 B1 C1, longest C1"},
        {"the chain given in another order",
         {{'C', 15, 30}, {'A', 0, 10}, {'B', 8, 20}},
         "08:00-08:30 ABC: A1 B1 C1, longest C1"},
        {"one inside another", {{'A', 0, 60}, {'B', 10, 20}, {'C', 30, 40}}, "08:00-09:00 ABC: A1 B1 C1, longest A1"},
        {"a host down twice in one incident",
         {{'A', 0, 5}, {'A', 8, 12}, {'B', 3, 10}},
         "08:00-08:12 AB: A1 B1 A2, longest B1"},
        {"touching is not overlapping", {{'A', 0, 10}, {'B', 10, 20}, {'C', 20, 30}}, ""},
        {"the same start and end", {{'A', 0, 10}, {'B', 0, 10}}, "08:00-08:10 AB: A1 B1, longest A1"},
        {"an outage of no time overlaps none", {{'A', 0, 10}, {'B', 5, 5}, {'C', 10, 10}}, ""},
        {"nor does one that ends before it begins", {{'A', 0, 10}, {'B', 8, 3}}, ""},
        {"a host's own outages across a clock step", {{'A', 0, 10}, {'A', 5, 8}}, ""},
        {"two apart, the longer first",
         {{'A', 0, 10}, {'B', 5, 12}, {'C', 30, 50}, {'D', 45, 60}},
         "08:30-09:00 CD: C1 D1, longest C1 | 08:00-08:12 AB: A1 B1, longest A1"},
        {"of equal length the earlier first",
         {{'C', 30, 40}, {'D', 35, 40}, {'A', 0, 10}, {'B', 5, 10}},
         "08:00-08:10 AB: A1 B1, longest A1 | 08:30-08:40 CD: C1 D1, longest C1"},
        {"more hosts first, however short",
         {{'A', 0, 100}, {'B', 50, 120}, {'C', 200, 201}, {'D', 200, 201}, {'E', 200, 202}},
         "11:20-11:22 CDE: C1 D1 E1, longest E1 | 08:00-10:00 AB: A1 B1, longest A1"},
        {"a gap ends the group though a host returns",
         {{'A', 0, 10}, {'B', 5, 15}, {'A', 15, 25}, {'C', 20, 30}},
         "08:00-08:15 AB: A1 B1, longest A1 | 08:15-08:30 AC: A2 C1, longest A2"},
    };
    // Each case builds a fresh fleet, so no incident carries over between cases.
    for (const auto& c : cases) {
        EXPECT_EQ(incidentsText(fleetOf(c.downs)), c.incidents) << c.name;
    }
}

// An outage's number is that of its incident in the order of the list; the
// outages of no incident have none.
TEST(ReportIncidentsTest, EachOutageKnowsTheNumberOfItsIncident) {
    // CD runs from 08:30 to 09:00, longer than AB's 08:00 to 08:12, so CD is incident 1 and AB is
    // incident 2. A2 and D2 overlap no other host's outage.
    const kvreport::Fleet fleet =
        fleetOf({{'A', 0, 10}, {'B', 5, 12}, {'A', 20, 25}, {'C', 30, 50}, {'D', 45, 60}, {'D', 70, 80}});
    // Numbers are looked up by host index and outage index, and 0 stands for an outage in no
    // incident.
    const kvreport::IncidentNumbers numbers(fleet);
    std::string text;
    for (std::size_t host = 0; host < fleet.hosts.size(); ++host) {
        for (std::size_t outage = 0; outage < fleet.hosts[host].outages.size(); ++outage) {
            text += name({host, outage}) + "=" + std::to_string(numbers.of(host, outage)) + " ";
        }
    }
    EXPECT_EQ(text, "A1=2 A2=0 B1=2 C1=1 D1=1 D2=0 ");
}

}  // namespace
