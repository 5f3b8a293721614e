// End to end: a fleet from kvtracegen, read by kvlnreport straight from its
// trace pair (--trace, and --live by the test build that reads "trc"); every
// host's outages and every incident are the ones put in, the silent hosts are unknown or up as
// --assume says, and each host has the figures that kvlnscan's output file of
// it gives.
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "kvtracewriter.h"
#include "report_fixture.h"

namespace {

using nlohmann::json;

const std::vector<std::string> kPair = {"--trace", "trc/KvPinger#2.trc", "--trace", "trc/KvPinger#1.trc"};

std::vector<std::string> with(std::vector<std::string> arguments, const std::vector<std::string>& more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// A time of the truth is its text; one of the report holds it as "time".
std::string timeOf(const json& time) { return (time.is_object() ? time.at("time") : time).get<std::string>(); }

// "start,end" per outage, end "ongoing" for one open at the end.
std::vector<std::string> outagesOf(const json& list) {
    std::vector<std::string> outages;
    for (const json& outage : list) {
        const bool ongoing = outage.at("ended") == "ongoing";
        outages.push_back(timeOf(outage.at("start")) + "," + (ongoing ? "ongoing" : timeOf(outage.at("end"))));
    }
    return outages;
}

// "start-end hosts... outages" per incident; a host of the traces is named by
// its piece, one of the truth by its name.
std::multiset<std::string> incidentsOf(const json& incidents) {
    std::multiset<std::string> keys;
    for (const json& incident : incidents) {
        std::string key = timeOf(incident.at("start")) + "-" + timeOf(incident.at("end"));
        for (const json& host : incident.at("hosts")) {
            const std::string name = host;
            key += " " + name.substr(0, name.find('('));
        }
        const json& outages = incident.at("outages");
        keys.insert(key + " " + std::to_string(outages.is_array() ? outages.size() : outages.get<std::size_t>()));
    }
    return keys;
}

class TraceReportTest : public ReportCommandTest {
protected:
    // A fleet of 24 hosts in the pair below "trc" and its truth, once.
    void SetUp() override {
        kvtest::makeDir(dir().file("trc"));
        const kvtest::RunResult made =
            kvtest::run({KVTRACEGEN_BINARY, "--fleet", "24", "--poll-interval", "30", "--outages-per-day", "40", "-n",
                         "40000", "--seed", "5", "-o", "trc/KvPinger#2.trc", "--split", "20000", "--second",
                         "trc/KvPinger#1.trc", "--truth", "fleet.json"},
                        dir().path());
        ASSERT_EQ(made.status, 0) << made.err;
        truth_ = json::parse(read("fleet.json"));
    }

    json reportJson(const std::vector<std::string>& arguments, const char* binary = KVLNREPORT_BINARY) const {
        std::vector<std::string> argv{binary, "--json", "report.json"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const kvtest::RunResult result = kvtest::run(argv, dir().path());
        EXPECT_EQ(result.status, 0) << result.err;
        return json::parse(read("report.json"));
    }

    // The reported hosts by their pieces.
    static std::map<std::string, json> byPiece(const json& report) {
        std::map<std::string, json> hosts;
        for (const json& host : report.at("hosts")) {
            hosts[host.at("piece").get<std::string>()] = host;
        }
        return hosts;
    }

    static std::string pieceOf(const json& truthHost) {
        return truthHost.at("name").get<std::string>() + "(" + truthHost.at("address").get<std::string>() + ")";
    }

    json truth_;
};

// Every host of the fleet, each with exactly its outages; every fourth host
// only answers polls and has no status event.
TEST_F(TraceReportTest, EveryHostsOutagesEqualTheTruth) {
    const json report = reportJson(kPair);
    const std::map<std::string, json> hosts = byPiece(report);
    ASSERT_EQ(hosts.size(), truth_.at("hosts").size());
    std::size_t index = 0, outages = 0;
    for (const json& truthHost : truth_.at("hosts")) {
        const json& host = hosts.at(pieceOf(truthHost));
        EXPECT_EQ(outagesOf(host.at("outages").at("list")), outagesOf(truthHost.at("outages"))) << pieceOf(truthHost);
        outages += truthHost.at("outages").size();
        const bool silent = ++index % 4 == 0;
        EXPECT_EQ(host.at("status_event"), !silent) << pieceOf(truthHost);
        EXPECT_EQ(host.at("availability_percent").is_null(), silent) << pieceOf(truthHost);
        EXPECT_TRUE(host.at("file").is_null());
        EXPECT_EQ(host.at("name"), pieceOf(truthHost));
        EXPECT_EQ(host.at("window").at("from").at("time"), truth_.at("first_record"));
        EXPECT_EQ(host.at("window").at("to").at("time"), truth_.at("last_record"));
    }
    EXPECT_GT(outages, 100u);
    EXPECT_GE(truth_.at("incidents").size(), 10u);
    EXPECT_EQ(incidentsOf(report.at("incidents")), incidentsOf(truth_.at("incidents")));
    const json& traces = report.at("traces");
    EXPECT_EQ(traces.at("files"), json({"trc/KvPinger#2.trc", "trc/KvPinger#1.trc"}));
    EXPECT_EQ(traces.at("records"), truth_.at("records"));
    EXPECT_EQ(traces.at("hosts"), 24);
    EXPECT_EQ(report.at("assume"), "unknown");
}

// The outputs asked for and the summary, which begins with what was read and
// ends with the hosts that had no status event.
TEST_F(TraceReportTest, TheSummarySaysWhatWasReadAndWhatIsUnknown) {
    const kvtest::RunResult result = report(with(kPair, {"--csv", "outages.csv", "--html", "fleet.html"}));
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(kvtest::lines(result.out).front(),
              "read trc/KvPinger#2.trc, trc/KvPinger#1.trc: 40000 records of text from " +
                  truth_.at("first_record").get<std::string>() + " to " + truth_.at("last_record").get<std::string>() +
                  ", 24 hosts; passed over 0 texts of no host event and 0 records of other kinds");
    EXPECT_EQ(kvtest::lines(result.out).back(),
              "6 of 24 hosts had no status event (UP or DOWN), so their availability is unknown; --assume up would "
              "take a host that the monitor polled as up until its first status event");
    EXPECT_NE(read("outages.csv").find("\r\nweb01(198.18.0.1),"), std::string::npos);
    EXPECT_NE(read("fleet.html").find("<p class=\"made source\">read trc/KvPinger#2.trc"), std::string::npos);
}

// --assume up takes the hosts that were polled as up before their first
// status event, and the silent ones throughout; their down time stays.
TEST_F(TraceReportTest, AssumeUpCountsThePolledHostsAsUp) {
    const std::map<std::string, json> unknown = byPiece(reportJson(kPair));
    const json assumed = reportJson(with(kPair, {"--assume", "up"}));
    EXPECT_EQ(assumed.at("assume"), "up");
    const std::map<std::string, json> up = byPiece(assumed);
    std::size_t index = 0;
    for (const json& truthHost : truth_.at("hosts")) {
        const json& before = unknown.at(pieceOf(truthHost));
        const json& host = up.at(pieceOf(truthHost));
        EXPECT_EQ(host.at("unknown_ms"), 0) << pieceOf(truthHost);
        EXPECT_EQ(host.at("assumed_up_ms"), before.at("unknown_ms")) << pieceOf(truthHost);
        EXPECT_EQ(host.at("up_ms").get<long long>(),
                  before.at("up_ms").get<long long>() + before.at("unknown_ms").get<long long>());
        EXPECT_EQ(host.at("down_ms"), before.at("down_ms"));
        EXPECT_EQ(host.at("outages"), before.at("outages"));
        if (++index % 4 == 0) {
            EXPECT_EQ(host.at("availability_percent"), 100.0) << pieceOf(truthHost);
        }
    }
    const kvtest::RunResult summary = report(with(kPair, {"--assume", "up"}));
    EXPECT_EQ(kvtest::lines(summary.out).back(),
              "--assume up: 24 hosts polled before their first UP or DOWN taken as up until it (6 hosts had none at "
              "all)");
}

// The test build reads the same pair as the monitor's live traces, and only
// reads it: the traces stay as they were, and nothing is left beside them.
TEST_F(TraceReportTest, LiveReadsThePairOfTheTraceDirectory) {
    const std::string older = read("trc/KvPinger#2.trc"), newer = read("trc/KvPinger#1.trc");
    EXPECT_EQ(reportJson({"--live"}, KVLNREPORT_TEST_BINARY), reportJson(kPair));
    EXPECT_EQ(kvtest::listDir(dir().file("trc")), std::vector<std::string>({"KvPinger#1.trc", "KvPinger#2.trc"}));
    EXPECT_EQ(names(), std::vector<std::string>({"fleet.json", "report.json", "trc"}));
    EXPECT_TRUE(read("trc/KvPinger#2.trc") == older && read("trc/KvPinger#1.trc") == newer);
}

// A host read from the traces has the figures of kvlnscan's output file of
// it, which holds web010's lines as well; --host picks one of the two.
TEST_F(TraceReportTest, EachHostHasTheFiguresOfItsKvlnscanOutputFile) {
    put("kvlnscan", kvtest::readFile(KVLNSCAN_TEST_BINARY));
    ASSERT_EQ(chmod(dir().file("kvlnscan").c_str(), 0755), 0);
    const kvtest::RunResult scan =
        kvtest::run({dir().file("kvlnscan"), "-a", "198.18.0.1", "-h", "web01", "-o", "web01.txt"}, dir().path());
    ASSERT_EQ(scan.status, 0) << scan.out;
    const json fromFile = reportJson({"web01.txt"});
    ASSERT_EQ(fromFile.at("hosts").size(), 2u);
    const std::map<std::string, json> fromTraces = byPiece(reportJson(kPair));
    for (const json& host : fromFile.at("hosts")) {
        const json& same = fromTraces.at(host.at("piece").get<std::string>());
        for (const char* key : {"window", "events", "unknown_ms", "up_ms", "down_ms", "availability_percent", "outages",
                                "link_down", "auto_recoveries", "polls", "clock_steps"}) {
            EXPECT_EQ(host.at(key), same.at(key)) << host.at("piece") << " " << key;
        }
    }
    // --host keeps a host of an output file the same way.
    const json kept = reportJson({"--host", "web010", "web01.txt"});
    ASSERT_EQ(kept.at("hosts").size(), 1u);
    EXPECT_EQ(kept.at("hosts")[0].at("name"), "web01.txt web010(198.18.0.2)");
}

// --host keeps a host by its address or its whole name, not web010 for web01.
TEST_F(TraceReportTest, HostKeepsTheHostsNamedExactly) {
    const struct {
        std::vector<std::string> hosts;
        std::vector<std::string> kept;
    } cases[] = {
        {{"--host", "web01"}, {"web01(198.18.0.1)"}},
        {{"--host", "198.18.0.2"}, {"web010(198.18.0.2)"}},
        {{"--host", "web010", "--host", "web01"}, {"web01(198.18.0.1)", "web010(198.18.0.2)"}},
    };
    for (const auto& c : cases) {
        const json report = reportJson(with(kPair, c.hosts));
        std::vector<std::string> kept;
        for (const json& host : report.at("hosts")) {
            kept.push_back(host.at("piece"));
        }
        EXPECT_EQ(kept, c.kept) << c.hosts.back();
    }
    const kvtest::RunResult missing = report(with(kPair, {"--host", "web0", "--json", "r.json"}));
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err,
              "kvlnreport: --host web0: no host has this address or name (the match is exact; 24 hosts were read)\n");
    EXPECT_FALSE(has("r.json"));
}

// --last ends where the traces end, for every host; a period outside them is
// refused with the files.
TEST_F(TraceReportTest, APeriodEndsWhereTheTracesEnd) {
    const json lastHour = reportJson(with(kPair, {"--last", "1h"}));
    EXPECT_EQ(lastHour.at("period").at("to"), truth_.at("last_record"));
    for (const json& host : lastHour.at("hosts")) {
        EXPECT_EQ(host.at("window").at("to").at("time"), truth_.at("last_record"));
        EXPECT_EQ(host.at("window").at("duration_ms"), 3600000) << host.at("name");
    }
    const kvtest::RunResult outside = report(with(kPair, {"--from", "2027/01/01 00:00"}));
    EXPECT_EQ(outside.status, 1);
    EXPECT_EQ(outside.err.rfind("kvlnreport: trc/KvPinger#2.trc, trc/KvPinger#1.trc: the period from 2027/01/01 ", 0),
              0u)
        << outside.err;
}

// A damaged trace ends the run with the file, the record's byte offset and
// what is wrong, and writes nothing.
TEST_F(TraceReportTest, ADamagedTraceWritesNothing) {
    kvtrace::Record good, bad;
    good.text = "ICMP: web01(198.18.0.1): echo request seq=1";
    bad.text = "[C] DOWN : web01(198.18.0.1): no answer";
    bad.trailer = "XXX";
    put("bad.trc", kvtrace::renderFile({{}, {good, good, bad}, ""}));
    const std::string offset = std::to_string(kvtrace::kFileHeaderSize + 2 * kvtrace::renderRecord(good).size());
    const std::vector<std::string> before = names();
    const kvtest::RunResult result = report({"--trace", "trc/KvPinger#2.trc", "--trace", "bad.trc", "--json", "r.json",
                                             "--html", "r.html", "--csv", "r.csv"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "kvlnreport: bad.trc: record at byte " + offset +
                              ": damaged: no \"END\" after its text, so its text length is wrong\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(names(), before);
}

// One kind of input at a time, and never a report onto a trace.
TEST_F(TraceReportTest, TheKindsOfInputExcludeEachOther) {
    const struct {
        std::vector<std::string> arguments;
        int status;
        const char* message;
    } cases[] = {
        {{"--trace", "trc/KvPinger#1.trc", "web01.txt"},
         2,
         "one kind of input at a time: kvlnscan output files, --trace FILE or --live"},
        {{"--live", "--trace", "trc/KvPinger#1.trc"},
         2,
         "one kind of input at a time: kvlnscan output files, --trace FILE or --live"},
        {{"--live", "--assume", "maybe"}, 2, "--assume takes up or unknown, not 'maybe'"},
        {{"--trace", "trc/KvPinger#1.trc", "--json", "trc/./KvPinger#1.trc"},
         1,
         "trc/./KvPinger#1.trc: is an input file; give the report another name"},
        {{"--live", "--html", "trc/KvPinger#2.trc"},
         1,
         "trc/KvPinger#2.trc: is an input file; give the report another name"},
    };
    const std::string help = report({"--help"}).out;
    for (const auto& c : cases) {
        std::vector<std::string> argv{KVLNREPORT_TEST_BINARY};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const kvtest::RunResult result = kvtest::run(argv, dir().path());
        EXPECT_EQ(result.status, c.status) << c.message;
        EXPECT_EQ(result.err, "kvlnreport: " + std::string(c.message) + "\n" + (c.status == 2 ? help : ""));
    }
}

}  // namespace
