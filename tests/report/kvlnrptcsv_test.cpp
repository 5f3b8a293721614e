// The CSV of every outage, byte for byte: RFC 4180's quoting and line ends.
#include "kvlnrptcsv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvlnrptincidents.h"

namespace {

using kvreport::HostFigures;
using kvreport::Millis;

TEST(ReportCsvTest, FieldsAreQuotedOnlyWhenTheyMustBe) {
    const std::pair<std::string, std::string> cases[] = {
        {"web01.txt", "web01.txt"}, {"", ""},
        {"a,b", "\"a,b\""},         {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},         {"two\nlines", "\"two\nlines\""},
        {"cr\r", "\"cr\r\""},       {"caf\xe9 'x' ;", "caf\xe9 'x' ;"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kvreport::csvField(c.first), c.second) << c.first;
    }
}

kvreport::Period period(const char* start, const char* end, Millis at, bool ongoing, bool beganBefore = false) {
    const Millis from = *kvreport::parseDateTime(start, 23), to = *kvreport::parseDateTime(end, 23);
    return {{from, at, from}, {to, at + (to - from), to}, ongoing, beganBefore};
}

// The last column numbers each outage's incident as the report lists them,
// worst first: db01's first outage overlaps web01's first, db01's second and
// idle's overlap each other for longer. The one before it says how each
// began: db01's first before the report's period.
TEST(ReportCsvTest, EveryOutageOfEveryHostIsARowWithItsIncident) {
    kvreport::Fleet fleet;
    std::vector<HostFigures>& hosts = fleet.hosts;
    hosts.resize(3);
    hosts[0].name = "R&D \"lab\", web01.txt";
    hosts[0].outages = {period("2026/12/01 08:00:11:000", "2026/12/01 08:00:31:500", 11000, false),
                        period("2026/12/01 08:00:55:000", "2026/12/01 08:01:00:000", 55000, true)};
    hosts[1].name = "idle.txt";
    hosts[1].outages = {period("2026/12/01 09:00:00:000", "2026/12/01 10:00:00:000", 0, false)};
    hosts[2].name = "db01.csv";
    hosts[2].outages = {period("2026/12/01 08:00:30:000", "2026/12/01 08:00:40:000", 30000, false, true),
                        period("2026/12/01 09:30:00:000", "2026/12/01 11:00:00:000", 5400000, true)};
    fleet.incidents = kvreport::findIncidents(hosts);
    std::string bytes;
    kvreport::writeOutageCsv(fleet, [&bytes](const std::string& piece) { bytes += piece; });
    EXPECT_EQ(bytes,
              "host,start,end,duration_ms,ended,began,incident\r\n"
              "\"R&D \"\"lab\"\", web01.txt\",2026/12/01 08:00:11:000,2026/12/01 08:00:31:500,20500,UP,DOWN,2\r\n"
              "\"R&D \"\"lab\"\", web01.txt\",2026/12/01 08:00:55:000,2026/12/01 08:01:00:000,5000,ongoing,DOWN,\r\n"
              "idle.txt,2026/12/01 09:00:00:000,2026/12/01 10:00:00:000,3600000,UP,DOWN,1\r\n"
              "db01.csv,2026/12/01 08:00:30:000,2026/12/01 08:00:40:000,10000,UP,before,2\r\n"
              "db01.csv,2026/12/01 09:30:00:000,2026/12/01 11:00:00:000,5400000,ongoing,DOWN,1\r\n");
}

}  // namespace
