// The CSV of every outage, byte for byte: RFC 4180's quoting and line ends.
#include "kvlnrptcsv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    return {{from, at}, {to, at + (to - from)}, ongoing, beganBefore};
}

TEST(ReportCsvTest, EveryOutageOfEveryHostIsARow) {
    kvreport::Fleet fleet;
    std::vector<HostFigures>& hosts = fleet.hosts;
    hosts.resize(3);
    hosts[0].name = "R&D \"lab\", web01.txt";
    hosts[0].outages = {period("2026/12/01 08:00:11:000", "2026/12/01 08:00:31:500", 11000, false),
                        period("2026/12/01 08:00:55:000", "2026/12/01 08:01:00:000", 55000, true)};
    hosts[1].name = "idle.txt";
    hosts[2].name = "db01.csv";
    hosts[2].outages = {period("2026/02/28 23:59:30:000", "2026/03/01 00:01:00:000", 30000, false, true)};
    std::string bytes;
    kvreport::writeOutageCsv(fleet, [&bytes](const std::string& piece) { bytes += piece; });
    EXPECT_EQ(bytes,
              "host,start,end,duration_ms,ended,began\r\n"
              "\"R&D \"\"lab\"\", web01.txt\",2026/12/01 08:00:11:000,2026/12/01 08:00:31:500,20500,UP,DOWN\r\n"
              "\"R&D \"\"lab\"\", web01.txt\",2026/12/01 08:00:55:000,2026/12/01 08:01:00:000,5000,ongoing,DOWN\r\n"
              "db01.csv,2026/02/28 23:59:30:000,2026/03/01 00:01:00:000,90000,UP,before\r\n");
}

}  // namespace
