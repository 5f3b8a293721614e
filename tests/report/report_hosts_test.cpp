// Which hosts a file holds, a file given twice, and input text on the console.
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "report_fixture.h"

namespace {

// Each value indexes labels in msgLine, so the order here must match that array.
enum Kind { POLL, UP, DOWN, LINK_DOWN };

struct Record {
    const char* time;  // hh:mm:ss on 2026/12/01
    Kind kind;
    const char* name;
    // Because *r.address tests the first character, "" gives the name alone in both tag and trap.
    const char* address;  // "" for none
};

// The piece of a poll or status change, and of a link trap.
std::string tag(const Record& r) { return *r.address ? std::string(r.name) + "(" + r.address + ")" : r.name; }
// A trap writes "NAME ADDRESS", whereas a poll or status change writes "NAME(ADDRESS)".
std::string trap(const Record& r) { return *r.address ? std::string(r.name) + " " + r.address : r.name; }

std::string msgLine(const Record& r) {
    // Each label is padded to 14 characters, the width of the MSG form's event field.
    const char* const labels[] = {"ICMP SEND     ", "UP            ", "DOWN          ", "UP -> DOWN    "};
    // A link-down record takes the trap's form of the piece.
    return std::string(labels[r.kind]) + "[" + (r.kind == LINK_DOWN ? trap(r) : tag(r)) + "]";
}

std::string csvText(const Record& r) {
    switch (r.kind) {
    case POLL:
        return "ICMP: " + tag(r) + ": echo request seq=1 size=64 ttl=64";
    case UP:
        return "[C] UP : " + tag(r) + ": status changed by poll. down for 80 s";
    case DOWN:
        return "[C] DOWN : " + tag(r) + ": no answer for 3 polls";
    case LINK_DOWN:
        break;
    }
    // LINK_DOWN breaks out of the switch to reach this return.
    return "[T] - linkDown: " + trap(r) + "( ifIndex=3 ) [AR=F] trap from agent";
}

// csv picks the CSV form of each record and false picks the MSG form, while both share the same
// one-minute window header.
std::string history(const std::vector<Record>& records, bool csv) {
    std::string text = reportHeader("2026/12/01 08:00:00:000", "2026/12/01 08:01:00:000");
    for (const Record& r : records) {
        text += "2026/12/01 " + std::string(r.time) + ":000," + (csv ? csvText(r) : msgLine(r)) + ",\n";
        if (csv) {
            // Records of no event name no host.
            text += "2026/12/01 " + std::string(r.time) + ":500,SNMP: " + tag(r) + ": sysUpTime=5 ok,\n";
        }
    }
    return text;
}

// "piece|start-end ..." per host, the times without their date; the name
// must be the file's, and with several hosts the file's and the piece.
std::vector<std::string> hostsOf(const nlohmann::json& report, const std::string& file) {
    std::vector<std::string> hosts;
    for (const auto& host : report.at("hosts")) {
        const std::string piece = host.at("piece").get<std::string>();
        // With more than one host the expected name is "FILE PIECE", and otherwise it is the file
        // name alone.
        const std::string name = report.at("hosts").size() > 1 ? file + " " + piece : file;
        // A "name? " prefix marks a host whose name or file differs from what is expected, so the
        // list comparison shows it.
        std::string text = (host.at("name") == name && host.at("file") == file ? "" : "name? ") + piece + "|";
        for (const auto& outage : host.at("outages").at("list")) {
            // substr(11, 8) takes hh:mm:ss from after "YYYY/MM/DD ".
            text += outage.at("start").at("time").get<std::string>().substr(11, 8) + "-" +
                    outage.at("end").at("time").get<std::string>().substr(11, 8) + " ";
        }
        hosts.push_back(text);
    }
    return hosts;
}

// Merged into one host, web01's outage would end at 08:00:30 with web010's
// DOWN at 08:00:20 lost in it.
const std::vector<Record> kTwoHosts = {
    {"08:00:01", POLL, "web01", "192.0.2.10"},   {"08:00:02", UP, "web01", "192.0.2.10"},
    {"08:00:03", UP, "web010", "192.0.2.100"},   {"08:00:10", DOWN, "web01", "192.0.2.10"},
    {"08:00:20", DOWN, "web010", "192.0.2.100"}, {"08:00:30", UP, "web01", "192.0.2.10"},
    {"08:00:40", UP, "web010", "192.0.2.100"},   {"08:00:45", LINK_DOWN, "web010", "192.0.2.100"},
};

// The expected result treats these records as one host, reported under the later name www01 with
// nothing on standard error.
const std::vector<Record> kTwoNamesOneAddress = {
    {"08:00:02", UP, "web01", "192.0.2.10"},
    {"08:00:10", DOWN, "web01", "192.0.2.10"},
    {"08:00:30", UP, "www01", "192.0.2.10"},
    {"08:00:45", LINK_DOWN, "www01", "192.0.2.10"},
};

// With no addresses, hosts are told apart by name alone, and web010 must not merge into web01.
const std::vector<Record> kNamesAlone = {
    {"08:00:02", UP, "web01", ""},    {"08:00:03", UP, "web010", ""}, {"08:00:10", DOWN, "web01", ""},
    {"08:00:20", DOWN, "web010", ""}, {"08:00:30", UP, "web01", ""},  {"08:00:40", UP, "web010", ""},
};

// A status change writes its piece as NAME(ADDRESS): one written as a trap's
// is a name, and names another host than the trap's.
const std::vector<Record> kShapeByEvent = {
    {"08:00:02", UP, "web01 192.0.2.10", ""},
    {"08:00:10", LINK_DOWN, "web01 192.0.2.10", ""},
};

TEST_F(ReportCommandTest, EachHostOfAFileIsReportedApart) {
    const struct {
        const char* name;
        const std::vector<Record>& records;
        std::string note;  // after "FILE holds "
        std::vector<std::string> hosts;
    } cases[] = {
        {"two hosts by address",
         kTwoHosts,
         "2 hosts: web01(192.0.2.10), web010(192.0.2.100)",
         {"web01(192.0.2.10)|08:00:10-08:00:30 ", "web010(192.0.2.100)|08:00:20-08:00:40 "}},
        {"one host under two names", kTwoNamesOneAddress, "", {"www01(192.0.2.10)|08:00:10-08:00:30 "}},
        {"names alone",
         kNamesAlone,
         "2 hosts: web01, web010",
         {"web01|08:00:10-08:00:30 ", "web010|08:00:20-08:00:40 "}},
        {"the piece's shape by its event",
         kShapeByEvent,
         "2 hosts: web01 192.0.2.10, web01(192.0.2.10)",
         {"web01 192.0.2.10|", "web01(192.0.2.10)|"}},
    };
    for (const auto& c : cases) {
        for (const std::string form : {"MSG", "CSV"}) {
            const std::string file = form == "CSV" ? "hosts.csv" : "hosts.txt";
            put(file, history(c.records, form == "CSV"));
            const kvtest::RunResult result = report({"--json", "hosts.json", file});
            ASSERT_EQ(result.status, 0) << c.name << " " << form << ": " << result.err;
            // The note on standard error is expected only when a file holds more than one host.
            EXPECT_EQ(result.err, c.note.empty() ? "" : "kvlnreport: " + file + " holds " + c.note + "\n")
                << c.name << " " << form;
            EXPECT_EQ(hostsOf(nlohmann::json::parse(read("hosts.json")), file), c.hosts) << c.name << " " << form;
            std::vector<std::string> headings;
            for (const std::string& host : c.hosts) {
                // Each heading is "PIECE, FORM form", built from the part of the expected entry
                // before '|'.
                headings.push_back(host.substr(0, host.find('|')) + ", " + form + " form");
            }
            EXPECT_EQ(linesAfter(result.out, file + ": "), headings) << c.name << " " << form;
        }
    }
}

// Memory grows with the hosts: a file may name 10000 of them, and no more.
TEST_F(ReportCommandTest, AFileOfTooManyHostsIsRefused) {
    // 10000 hosts are accepted and 10001 are refused.
    for (const int hosts : {10000, 10001}) {
        std::string text = reportHeader("2026/12/01 08:00:00:000", "2026/12/01 08:01:00:000");
        for (int host = 0; host < hosts; ++host) {
            text += "2026/12/01 08:00:01:000,UP            [h" + std::to_string(host) + "],\n";
        }
        put("many.txt", text);
        const kvtest::RunResult result = report({"many.txt"});
        EXPECT_EQ(result.status, hosts > 10000 ? 1 : 0) << hosts;
        EXPECT_EQ(kvtest::lines(result.err).back(),
                  hosts > 10000 ? "kvlnreport: many.txt:10003: more than 10000 hosts in one file"
                                : "kvlnreport: many.txt holds 10000 hosts: h0, h1, h2, h3, h4, "
                                  "h5, h6, h7, h8, h9 and 9990 more");
    }
}

TEST_F(ReportCommandTest, AFileGivenTwiceIsReadOnce) {
    put("web01.txt", history(kTwoNamesOneAddress, false));
    // The hard link and the symbolic link both reach web01.txt, giving two more names for one
    // file.
    ASSERT_EQ(link(dir().file("web01.txt").c_str(), dir().file("hard.txt").c_str()), 0);
    ASSERT_EQ(symlink("web01.txt", dir().file("soft.txt").c_str()), 0);
    // Output from a single argument is the baseline every case must reproduce.
    const std::string alone = report({"web01.txt"}).out;
    const struct {
        std::vector<std::string> arguments;
        std::string warning;
    } cases[] = {
        {{"web01.txt", "web01.txt"}, "web01.txt: given twice, read once"},
        {{"web01.txt", "./web01.txt"}, "./web01.txt: the same file as web01.txt, read once"},
        {{"web01.txt", "hard.txt"}, "hard.txt: the same file as web01.txt, read once"},
        {{"soft.txt", "web01.txt"}, "web01.txt: the same file as soft.txt, read once"},
    };
    for (const auto& c : cases) {
        const kvtest::RunResult result = report(c.arguments);
        EXPECT_EQ(result.status, 0) << c.warning;
        EXPECT_EQ(result.err, "kvlnreport: " + c.warning + "\n");
        // Output begins with the first argument's name, so with soft.txt first it is the baseline
        // with its first 9 characters, "web01.txt", replaced.
        EXPECT_EQ(result.out, c.arguments[0] == "web01.txt" ? alone : "soft.txt" + alone.substr(9)) << c.warning;
    }
}

bool holdsControlBytes(const std::string& text) {
    for (const char c : text) {
        // Every byte below 0x20 other than newline counts, tab included, and so does 0x7f.
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7f) {
            return true;
        }
    }
    return false;
}

TEST_F(ReportCommandTest, InputTextReachesTheConsoleEscaped) {
    const std::string clear = "\x1b[2J";
    const std::string title = "\x1b]0;owned\x07";
    const std::string named =
        put(clear + "web01.txt", history({{"08:00:02", UP, "web01", "192.0.2.10"}}, false) +
                                     "2026/12/01 08:00:05:000,DOWN          [" + title + "web010(192.0.2.100)],\n");
    put("bad.txt", reportHeader("2026/12/01 08:00:00:000", "2026/12/01 08:01:00:000") + "2026/12/01 08:00:0" + clear +
                       ",UP            [web01],\n");
    const struct {
        std::vector<std::string> argv;
        int status;
        std::string out;  // what standard output must hold
        std::string err;  // what standard error must hold
    } cases[] = {
        {{KVLNREPORT_BINARY, named},
         0,
         "\\x1b[2Jweb01.txt: \\x1b]0;owned\\x07web010(192.0.2.100), MSG form\n",
         "kvlnreport: \\x1b[2Jweb01.txt holds 2 hosts: web01(192.0.2.10), \\x1b]0;owned\\x07web010(192.0.2.100)\n"},
        {{KVLNREPORT_BINARY, named, "bad.txt"},
         1,
         "",
         "kvlnreport: bad.txt:3: invalid date-time \"2026/12/01 08:00:0\\x1b[2J\""},
        {{KVLNREPORT_BINARY, "no" + title + ".txt"}, 1, "", "kvlnreport: no\\x1b]0;owned\\x07.txt: cannot open"},
        {{KVLNREPORT_BINARY, "--html" + clear, "x"}, 2, "", "kvlnreport: unknown option '--html\\x1b[2J'\n"},
        {{KVTRACEGEN_BINARY, "-o", "x.trc", "-n", clear}, 2, "", "kvtracegen: invalid value for -n: '\\x1b[2J'\n"},
    };
    // The last case runs kvtracegen rather than kvlnreport, so its argument checks are held to the
    // same rule.
    for (const auto& c : cases) {
        const kvtest::RunResult result = kvtest::run(c.argv, dir().path());
        EXPECT_EQ(result.status, c.status) << c.err;
        // out and err are matched as substrings, and an empty expectation matches any output
        // because find("") returns 0.
        EXPECT_NE(result.out.find(c.out), std::string::npos) << result.out;
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
        // Neither stream may carry raw control bytes, so every one must appear in its escaped \x
        // form.
        EXPECT_FALSE(holdsControlBytes(result.out)) << result.out;
        EXPECT_FALSE(holdsControlBytes(result.err)) << result.err;
    }
}

}  // namespace
