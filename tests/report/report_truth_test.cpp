// End to end: a history from kvtracegen, through kvlnscan in both output
// forms, into kvlnreport; the outages it finds are the ones put in. kvlnscan
// keeps web010's lines with web01's (its -a and -h match parts of names), and
// kvlnreport tells the two apart.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "report_fixture.h"

namespace {

const char kHost[] = "web01";

std::vector<std::string> reported(const nlohmann::json& host) {
    std::vector<std::string> outages;
    for (const auto& outage : host.at("outages").at("list")) {
        const bool ongoing = outage.at("ended") == "ongoing";
        outages.push_back(outage.at("start").at("time").get<std::string>() + "," +
                          (ongoing ? std::string("ongoing") : outage.at("end").at("time").get<std::string>()));
    }
    return outages;
}

TEST_F(ReportCommandTest, OutagesFoundInAHistoryEqualTheTruth) {
    generateHistory({"-n", "6000", "--seed", "11", "--poll-interval", "30", "--hosts",
                     "web01=192.0.2.10,web010=192.0.2.100,db01=198.51.100.20,gw01=203.0.113.1", "-o",
                     "trc/KvPinger#2.trc", "--split", "3000", "--second", "trc/KvPinger#1.trc", "--truth",
                     "truth.txt"});
    // Without settings a plain run writes the MSG form, with -d the CSV form.
    scanHistory("web01.txt");
    scanHistory("web01.csv", {"-d"});

    const kvtest::RunResult result = report({"--json", "report.json", "web01.txt", "web01.csv"});
    ASSERT_EQ(result.status, 0) << result.err;
    const nlohmann::json report = nlohmann::json::parse(read("report.json"));
    ASSERT_EQ(report["hosts"].size(), 4u);
    EXPECT_EQ(report["hosts"][0]["form"], "MSG");
    EXPECT_EQ(report["hosts"][2]["form"], "CSV");
    for (const nlohmann::json& host : report["hosts"]) {
        const std::string name = host["piece"].get<std::string>().substr(0, host["piece"].get<std::string>().find('('));
        // "start,end" per outage of the host, end "ongoing" when open at the end.
        const std::vector<std::string> truth = linesAfter(read("truth.txt"), name + ",");
        ASSERT_GE(truth.size(), 5u) << name;
        EXPECT_EQ(host["piece"], name == kHost ? "web01(192.0.2.10)" : "web010(192.0.2.100)");
        EXPECT_EQ(reported(host), truth);
        // The history runs forward and holds every kind of event.
        EXPECT_EQ(host["clock_steps"], 0);
        EXPECT_GT(host["polls"]["count"], 1000);
        EXPECT_GT(host["link_down"]["count"], 0);
        EXPECT_GT(host["auto_recoveries"], 0);
    }
}

// While the monitor's newer trace holds no record, kvlnscan leaves the end of
// the window empty; the report ends it at the last record line.
TEST_F(ReportCommandTest, AHistoryWhoseNewerTraceIsEmptyEndsAtItsLastRecordLine) {
    generateHistory({"-n", "100", "-o", "trc/KvPinger#2.trc", "--split", "100", "--second", "trc/KvPinger#1.trc"});
    scanHistory("web01.txt");
    const std::vector<std::string> lines = kvtest::lines(read("web01.txt"));
    ASSERT_GT(lines.size(), 3u);
    ASSERT_NE(lines[0].find("] to [] vm ("), std::string::npos) << lines[0];
    const std::string last = lines.back().substr(0, 23);

    const kvtest::RunResult result = report({"--json", "report.json", "web01.txt"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err,
              "kvlnreport: web01.txt: the header gives no end of the window (\"to []\"); it ends at the "
              "last record line, " +
                  last + "\n");
    EXPECT_EQ(nlohmann::json::parse(read("report.json"))["hosts"][0]["window"]["to"]["time"], last);
}

}  // namespace
