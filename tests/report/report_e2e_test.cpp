// kvlnreport as a user runs it: both input forms, bad input, the command line.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "report_fixture.h"

namespace {

// MSG form: plain labels take "[host(address)]", while the "UP -> DOWN" and "DOWN -> UP" lines
// take "[host address]". These give the link-down period from 08:00:10 to 08:00:32. ICMP SEND
// lines count as polls, and the lone AUTO RECOVERY line counts once.
const char kMsgFile[] =
    "2026/12/01 08:00:01:000,ICMP SEND     [web01(192.0.2.10)],\n"
    "2026/12/01 08:00:02:000,UP            [web01(192.0.2.10)],\n"
    "2026/12/01 08:00:10:000,UP -> DOWN    [web01 192.0.2.10],\n"
    "2026/12/01 08:00:11:000,DOWN          [web01(192.0.2.10)],\n"
    "2026/12/01 08:00:21:000,ICMP SEND     [web01(192.0.2.10)],\n"
    "2026/12/01 08:00:31:500,UP            [web01(192.0.2.10)],\n"
    "2026/12/01 08:00:32:000,DOWN -> UP    [web01 192.0.2.10],\n"
    "2026/12/01 08:00:50:000,AUTO RECOVERY [web01 192.0.2.10],\n"
    "2026/12/01 08:00:55:000,DOWN          [web01(192.0.2.10)],\n";

// Every record that names the host, events or not; the text is the last column.
const char kCsvFile[] =
    "2026/02/28 23:59:00:000,[C] UP : db01(198.51.100.20): status changed by poll. down for 80 s,\n"
    "2026/02/28 23:59:20:000,DNS: db01 resolves to 198.51.100.20 again,\n"
    "2026/02/28 23:59:30:000,[C] DOWN : db01(198.51.100.20): no answer for 3 polls,\n"
    "2026/03/01 00:00:30:000,poller[2] ICMP: db01(198.51.100.20): echo request seq=7 size=64 ttl=64,\n"
    "2026/03/01 00:01:00:000,[C] UP : db01(198.51.100.20): status changed by poll. down for 90 s,\n";

// db01 ranks first on 90 s down against web01's 25.5 s, though it is given second. web01: no
// status is known until UP at 08:00:02, so 58 s is observed. Outages run 11 to 31.5 s (20.5 s) and
// 55 s to the end (5 s), so 32.5 of 58 s is up time, 56.03 %. The polls at 01 and 21 s leave a
// longest gap of 39 s to the end. db01: down 23:59:30 to 00:01:00, 90 of 120 s, so 25 %; its one
// poll at 00:00:30 leaves a gap of 90 s from the start.
const char kSummary[] = R"(hosts by down time, worst first:
  1  db01.csv   down 00:01:30.000  availability 25.00 %   1 outage
  2  web01.txt  down 00:00:25.500  availability 56.03 %   2 outages

hosts down together: none (no outages of two hosts overlap)

web01.txt: web01(192.0.2.10), MSG form
  window           2026/12/01 08:00:00:000 to 2026/12/01 08:01:00:000, 00:01:00.000
  observed         00:00:58.000 (status unknown for 00:00:02.000 before the first UP or DOWN)
  availability     56.03 %
  outages          2, down 00:00:25.500 in all, longest 00:00:20.500, mean time to recover 00:00:20.500
  link down        1 period, 00:00:22.000 in all
  auto recoveries  1
  polls            2, longest gap 00:00:39.000
  clock steps      0

  #  start                    end                      duration      ended
  1  2026/12/01 08:00:11:000  2026/12/01 08:00:31:500  00:00:20.500  UP
  2  2026/12/01 08:00:55:000  2026/12/01 08:01:00:000  00:00:05.000  ongoing

db01.csv: db01(198.51.100.20), CSV form
  window           2026/02/28 23:59:00:000 to 2026/03/01 00:01:00:000, 00:02:00.000
  observed         00:02:00.000
  availability     25.00 %
  outages          1, down 00:01:30.000 in all, longest 00:01:30.000, mean time to recover 00:01:30.000
  link down        0 periods, 00:00:00.000 in all
  auto recoveries  0
  polls            1, longest gap 00:01:30.000
  clock steps      0

  #  start                    end                      duration      ended
  1  2026/02/28 23:59:30:000  2026/03/01 00:01:00:000  00:01:30.000  UP
)";

// at_ms values count from the window's start. availability_percent is unrounded: 32500 / 58000 ×
// 100.
const char kJson[] = R"json({"traces": null, "assume": "unknown", "period": null, "target": null, "hosts": [
 {"name": "web01.txt", "file": "web01.txt", "form": "MSG", "piece": "web01(192.0.2.10)",
  "window": {"from": {"time": "2026/12/01 08:00:00:000", "at_ms": 0},
             "to": {"time": "2026/12/01 08:01:00:000", "at_ms": 60000}, "duration_ms": 60000, "zone": null},
  "records": 9, "events": 9, "unknown_ms": 2000, "observed_ms": 58000, "up_ms": 32500, "down_ms": 25500,
  "availability_percent": 56.03448275862069, "budget": null,
  "outages": {"count": 2, "longest_ms": 20500, "mean_time_to_recover_ms": 20500, "list": [
    {"start": {"time": "2026/12/01 08:00:11:000", "at_ms": 11000},
     "end": {"time": "2026/12/01 08:00:31:500", "at_ms": 31500}, "duration_ms": 20500, "ended": "UP", "began": "DOWN"},
    {"start": {"time": "2026/12/01 08:00:55:000", "at_ms": 55000},
     "end": {"time": "2026/12/01 08:01:00:000", "at_ms": 60000}, "duration_ms": 5000, "ended": "ongoing", "began": "DOWN"}]},
  "link_down": {"count": 1, "total_ms": 22000, "list": [
    {"start": {"time": "2026/12/01 08:00:10:000", "at_ms": 10000},
     "end": {"time": "2026/12/01 08:00:32:000", "at_ms": 32000}, "duration_ms": 22000, "ended": "UP", "began": "DOWN"}]},
  "auto_recoveries": 1, "polls": {"count": 2, "longest_gap_ms": 39000}, "clock_steps": 0,
  "status_event": true, "assumed_up_ms": 0}
 ],
 "incidents": []})json";

TEST_F(ReportCommandTest, BothFormsGiveTheExactSummary) {
    put("web01.txt", reportHeader("2026/12/01 08:00:00:000", "2026/12/01 08:01:00:000") + kMsgFile);
    put("db01.csv", reportHeader("2026/02/28 23:59:00:000", "2026/03/01 00:01:00:000") + kCsvFile);
    const kvtest::RunResult result = report({"web01.txt", "db01.csv"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, kSummary);
}

// Both sides are parsed, so key order and spacing do not matter, only the values.
TEST_F(ReportCommandTest, JsonHoldsTheSameFiguresAsWritten) {
    put("web01.txt", reportHeader("2026/12/01 08:00:00:000", "2026/12/01 08:01:00:000") + kMsgFile);
    const kvtest::RunResult result = report({"--json", "web01.json", "web01.txt"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(nlohmann::json::parse(read("web01.json")), nlohmann::json::parse(kJson));
}

TEST_F(ReportCommandTest, AHeaderWithoutEventsLeavesAvailabilityUnknown) {
    put("idle.txt", reportHeader("2026/12/01 08:00:00:000", "2026/12/01 08:01:00:000"));
    const kvtest::RunResult result = report({"idle.txt"});
    EXPECT_EQ(result.status, 0);
    // A file holding only the two header lines is reported with a note, not refused.
    EXPECT_EQ(kvtest::lines(result.out)[0], "idle.txt: no record line");
    EXPECT_NE(result.out.find("  availability     unknown\n"), std::string::npos) << result.out;
}

struct BadInput {
    const char* name;
    std::string bytes;  // the file bad.txt
    std::string message;
};

const char kFrom[] = "2026/12/01 08:00:00:000";
const char kTo[] = "2026/12/01 08:01:00:000";

// Prepends the two-line header for the fixed window kFrom to kTo.
std::string withHeader(const std::string& lines) { return reportHeader(kFrom, kTo) + lines; }

// The same file with headers that leave an end of the window empty, or both:
// their record lines are read the same way.
std::vector<std::string> withEmptyEnds(const std::string& bytes) {
    const std::string full = withHeader("");
    if (bytes.compare(0, full.size(), full) != 0) {
        return {};
    }
    const std::string lines = bytes.substr(full.size());
    return {reportHeader(kFrom, "") + lines, reportHeader("", kTo) + lines, reportHeader("", "") + lines};
}

// A valid MSG line that names the host without an address.
const char kLine[] = "2026/12/01 08:00:01:000,ICMP SEND     [web01],\n";

// Each kind of bad file gets its own message naming the file and line, exit
// status 1, and leaves the output files as they were: absent or unchanged.
TEST_F(ReportCommandTest, BadInputGivesItsMessageAndWritesNothing) {
    // Line numbers count the two header lines, so 3 is the first record line. The NUL case builds
    // its string with an explicit length of 35, so the embedded NUL byte is kept rather than
    // ending the string. The overlong line is 23 + 1 + 6 + 1000 + 1 = 1031 characters.
    const BadInput cases[] = {
        {"empty file", "", "bad.txt:1: missing header: the file is empty"},
        {"no header", kLine,
         "bad.txt:1: malformed header: expected \"from [YYYY/MM/DD hh:mm:ss:mmm] to [YYYY/MM/DD hh:mm:ss:mmm] HOST "
         "(VERSION)\""},
        {"header without its rule", "from [2026/12/01 08:00:00:000] to [2026/12/01 08:01:00:000] vm (v)\n",
         "bad.txt:2: missing header: no row of \"-\" after line 1"},
        {"rule of another length", "from [2026/12/01 08:00:00:000] to [2026/12/01 08:01:00:000] vm (v)\n---\n",
         "bad.txt:2: malformed header: expected a row of \"-\" as long as line 1"},
        {"impossible window date",
         "from [2026/02/29 08:00:00:000] to [2026/12/01 08:01:00:000] vm (v)\n"
         "------------------------------------------------------------------\n",
         "bad.txt:1: invalid date-time \"2026/02/29 08:00:00:000\", expected a real \"YYYY/MM/DD hh:mm:ss:mmm\""},
        {"CR LF line ends", withHeader("2026/12/01 08:00:01:000,ICMP SEND     [web01],\r\n"),
         "bad.txt:3: line ends in a carriage return and a line feed (DOS line ends); convert it: sed -i "
         "'s/\\r$//' bad.txt"},
        {"impossible date-time", withHeader(std::string(kLine) + "2026/12/01 24:00:00:000,UP            [web01],\n"),
         "bad.txt:4: invalid date-time \"2026/12/01 24:00:00:000\", expected a real \"YYYY/MM/DD hh:mm:ss:mmm\""},
        {"date-time of another shape", withHeader("2026/12/01 08:00:01,ICMP SEND     [web01],\n"),
         "bad.txt:3: invalid date-time \"2026/12/01 08:00:01\", expected a real \"YYYY/MM/DD hh:mm:ss:mmm\""},
        {"CSV form without the date-time column", withHeader("ICMP: web01(192.0.2.10): echo,\n"),
         "bad.txt:3: no date-time column: the line does not begin with \"YYYY/MM/DD hh:mm:ss:mmm,\""},
        {"CSV form without the text column", withHeader("2026/12/01 08:00:01:000,\n"),
         "bad.txt:3: no text column: the line holds the date-time alone"},
        {"CSV form with other columns but the text", withHeader("2026/12/01 08:00:01:000,0,7,-3,\n"),
         "bad.txt:3: no text column: the last column is a number, not a record text"},
        {"CSV form ending in the hexadecimal column", withHeader("2026/12/01 08:00:01:000,kvpinger,0x1f,\n"),
         "bad.txt:3: no text column: the last column is a number, not a record text"},
        {"MSG form line of another kind", withHeader(std::string(kLine) + "2026/12/01 08:00:02:000,ICMP: web01: x,\n"),
         "bad.txt:4: not an event line of the MSG form: expected one of its six labels and \"[...],\" after the "
         "date-time"},
        {"line without its closing comma", withHeader("2026/12/01 08:00:01:000,ICMP SEND     [web01]\n"),
         "bad.txt:3: line does not end in \",\""},
        {"overlong line", withHeader("2026/12/01 08:00:01:000,ICMP: " + std::string(1000, 'x') + ",\n"),
         "bad.txt:3: line longer than 1022 characters"},
        {"cut last line", withHeader("2026/12/01 08:00:01:000,ICMP SEND     [web01],"),
         "bad.txt:3: the last line has no line feed (is the file cut short?)"},
        {"NUL byte", withHeader(std::string("2026/12/01 08:00:01:000,ICMP: w\0b,\n", 35)),
         "bad.txt:3: line holds a NUL byte"},
        {"no end of the window and no record line", reportHeader(kFrom, ""),
         "bad.txt:1: the header gives no end of the window (\"to []\") and the file holds no record line"},
        {"neither end of the window and no record line", reportHeader("", ""),
         "bad.txt:1: the header gives neither end of the window (\"from [] to []\") and the file holds no record "
         "line"},
        {"an end of the window that is no date-time", reportHeader(kFrom, " "),
         "bad.txt:1: malformed header: expected \"from [YYYY/MM/DD hh:mm:ss:mmm] to [YYYY/MM/DD hh:mm:ss:mmm] HOST "
         "(VERSION)\""},
    };
    for (const BadInput& c : cases) {
        std::vector<std::string> files = withEmptyEnds(c.bytes);
        // The file as written is checked first, then each variant with empty window ends, and each
        // must give the same message.
        files.insert(files.begin(), c.bytes);
        for (const std::string& bytes : files) {
            const std::string header = bytes.substr(0, bytes.find('\n'));
            put("bad.txt", bytes);
            // A pre-existing output file shows that a refusal neither replaces nor truncates it.
            put("old.json", "kept");
            const kvtest::RunResult result = report({"--html", "new.html", "--json", "old.json", "bad.txt"});
            EXPECT_EQ(result.status, 1) << c.name << ", " << header;
            EXPECT_EQ(result.out, "") << c.name << ", " << header;
            EXPECT_EQ(result.err, "kvlnreport: " + c.message + "\n") << c.name << ", " << header;
            // The directory must hold only the input and the old output: new.html is never
            // created.
            EXPECT_EQ(names(), (std::vector<std::string>{"bad.txt", "old.json"})) << c.name;
            EXPECT_EQ(read("old.json"), "kept") << c.name;
        }
    }
}

// A header that leaves an end of the window empty, as kvlnscan writes when
// the trace that was to give it holds no record, gets it from the first or
// the last record line, with a note: the report is the one of the header
// that gives those times, with or without a zone, and for a window that the
// ends make run backwards.
TEST_F(ReportCommandTest, AnEmptyEndOfTheWindowIsTakenFromTheRecordLines) {
    // The last record, 08:05, is earlier than the 08:20 start given in one case, so the window
    // taken from it runs backwards.
    const std::string stepped =
        "2026/12/01 08:30:00:000,UP            [web01(192.0.2.10)],\n"
        "2026/12/01 08:40:00:000,DOWN          [web01(192.0.2.10)],\n"
        "2026/12/01 08:05:00:000,UP            [web01(192.0.2.10)],\n";
    // With Europe/Berlin, 02:30 and 02:10 fall on either side of the fall-back.
    const std::string fallBack =
        "2026/10/25 02:30:00:000,DOWN          [web01(192.0.2.10)],\n"
        "2026/10/25 02:50:00:000,UP            [web01(192.0.2.10)],\n"
        "2026/10/25 02:10:00:000,DOWN          [web01(192.0.2.10)],\n";
    const struct {
        std::string from, to;           // of the header, one of them or both empty
        std::string taken;              // the header that gives the same window
        std::string lines;              // the record lines
        std::vector<std::string> zone;  // --tz and its zone, or nothing
        std::string note;
    } cases[] = {
        {kFrom,
         "",
         reportHeader(kFrom, "2026/12/01 08:00:55:000"),
         kMsgFile,
         {},
         "the header gives no end of the window (\"to []\"); it ends at the last record line, 2026/12/01 08:00:55:000"},
        {"",
         "2026/03/01 00:01:00:000",
         reportHeader("2026/02/28 23:59:00:000", "2026/03/01 00:01:00:000"),
         kCsvFile,
         {},
         "the header gives no start of the window (\"from []\"); it starts at the first record line, 2026/02/28 "
         "23:59:00:000"},
        {"",
         "",
         reportHeader("2026/12/01 08:00:01:000", "2026/12/01 08:00:55:000"),
         kMsgFile,
         {},
         "the header gives neither end of the window (\"from [] to []\"); it runs from the first record line to the "
         "last, 2026/12/01 08:00:01:000 to 2026/12/01 08:00:55:000"},
        {"2026/12/01 08:20:00:000",
         "",
         reportHeader("2026/12/01 08:20:00:000", "2026/12/01 08:05:00:000"),
         stepped,
         {},
         "the header gives no end of the window (\"to []\"); it ends at the last record line, 2026/12/01 08:05:00:000"},
        {"",
         "",
         reportHeader("2026/10/25 02:30:00:000", "2026/10/25 02:10:00:000"),
         fallBack,
         {"--tz", "Europe/Berlin"},
         "the header gives neither end of the window (\"from [] to []\"); it runs from the first record line to the "
         "last, 2026/10/25 02:30:00:000 to 2026/10/25 02:10:00:000"},
    };
    // Each case runs twice. First it runs with the header that states both ends, to record the
    // expected output and JSON. Then it runs with the empty ends, which must give byte-identical
    // output and JSON and, on standard error, only the note.
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.zone;
        arguments.insert(arguments.end(), {"--json", "r.json", "web01.txt"});
        put("web01.txt", c.taken + c.lines);
        const kvtest::RunResult taken = report(arguments);
        const std::string json = read("r.json");
        put("web01.txt", reportHeader(c.from, c.to) + c.lines);
        const kvtest::RunResult result = report(arguments);
        ASSERT_EQ(result.status, 0) << result.err;
        // The note names the file and gives the time taken, such as 08:00:01:000 in the third
        // case. That is the first record line, an ICMP SEND, not the first status event.
        EXPECT_EQ(result.err, "kvlnreport: web01.txt: " + c.note + "\n");
        EXPECT_EQ(result.out, taken.out) << c.note;
        EXPECT_EQ(read("r.json"), json) << c.note;
    }
}

TEST_F(ReportCommandTest, FilesThatCannotBeUsedAreNamed) {
    put("web01.txt", withHeader(kLine));
    // A directory can be opened by name but not read as a file.
    kvtest::makeDir(dir().file("folder"));
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"missing.txt"}, "missing.txt: cannot open: No such file or directory"},
        {{"folder"}, "folder: cannot read: Is a directory"},
        {{"--json", "web01.txt", "web01.txt"}, "web01.txt: is an input file; give the report another name"},
        {{"--html", "no/such/dir/page.html", "web01.txt"},
         "no/such/dir/page.html: cannot write: No such file or directory"},
        // One output that cannot be written: the other is not written either.
        {{"--html", "page.html", "--json", "no/such/dir/web01.json", "web01.txt"},
         "no/such/dir/web01.json: cannot write: No such file or directory"},
    };
    for (const Case& c : cases) {
        const kvtest::RunResult result = report(c.arguments);
        EXPECT_EQ(result.status, 1) << c.message;
        EXPECT_EQ(result.err, "kvlnreport: " + c.message + "\n");
        // After every case only the two prepared entries remain, so no output is created, not even
        // the writable page.html when the JSON output fails.
        EXPECT_EQ(names(), (std::vector<std::string>{"folder", "web01.txt"}));
    }
    // Naming the input as the JSON output is refused before anything is written to it.
    EXPECT_EQ(read("web01.txt"), withHeader(kLine));
    // A header with an empty end of the window has the file read twice, which a pipe cannot be.
    put("open.txt", reportHeader(kFrom, "") + kLine);
    // A file read through a pipe cannot be rewound. The error ends with the system's text for a
    // seek on a pipe.
    const kvtest::RunResult piped =
        kvtest::run({"/bin/sh", "-c", "cat open.txt | '" KVLNREPORT_BINARY "' /dev/stdin"}, dir().path());
    EXPECT_EQ(piped.status, 1);
    EXPECT_EQ(piped.err,
              "kvlnreport: /dev/stdin: cannot read it twice, as a header with an empty end of the window needs: "
              "Illegal seek\n");
}

// The message about DOS line ends gives a command that converts the file, as
// it stands, whatever characters the file's name holds.
TEST_F(ReportCommandTest, TheCommandForDosLineEndsConvertsTheFileNamed) {
    // The names test a leading dash and shell metacharacters: a quote, $HOME, backticks and a
    // backslash. "--" ends the options so "-dash.txt" is read as a file.
    for (const std::string name : {"web01.txt", "-dash.txt", "it's $HOME `x` \\.txt"}) {
        put(name, withHeader("2026/12/01 08:00:01:000,ICMP SEND     [web01],\r\n"));
        const kvtest::RunResult refused = report({"--", name});
        const std::string advice = "convert it: ";
        const std::size_t at = refused.err.find(advice);
        ASSERT_NE(at, std::string::npos) << refused.err;
        // The command is the rest of standard error after "convert it: ", minus the closing
        // newline.
        const std::string command = refused.err.substr(at + advice.size(), refused.err.size() - at - advice.size() - 1);
        // The command runs in a shell in the test directory. It must succeed, and afterwards the
        // file must be read and hold LF line ends only, so the quoted name reached the right file.
        EXPECT_EQ(kvtest::run({"/bin/sh", "-c", command}, dir().path()).status, 0) << command;
        EXPECT_EQ(report({"--", name}).status, 0) << command;
        EXPECT_EQ(read(name), withHeader("2026/12/01 08:00:01:000,ICMP SEND     [web01],\n")) << command;
    }
}

// The options a text names: each "-x" or "--word" that begins a word.
std::set<std::string> optionsIn(const std::string& text) {
    // An option counts only at the start of the text or after whitespace, "[", "|" or ",". For
    // example, "[--json FILE|--html FILE]" gives --json and --html, while a hyphen inside a word
    // gives nothing.
    static const std::regex option(R"((?:^|[\s\[|,])(--?[a-z][a-z-]*))");
    std::set<std::string> options;
    for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it) {
        options.insert((*it)[1]);
    }
    return options;
}

// The options a manual page describes: those of the tag line of each entry
// of its OPTIONS section.
std::set<std::string> manualOptions(const std::string& page) {
    std::set<std::string> options;
    bool inOptions = false, tagLine = false;
    for (std::string line : kvtest::lines(kvtest::readFile(page))) {
        // Each ".SH" line starts a section, and only ".SH OPTIONS" switches collection on.
        if (line.rfind(".SH", 0) == 0) {
            inOptions = line == ".SH OPTIONS";
        } else if (inOptions && tagLine) {
            // roff writes a hyphen as "\-", so "\-\-json" must become "--json" before it can
            // match.
            line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
            const std::set<std::string> named = optionsIn(line);
            options.insert(named.begin(), named.end());
        }
        // This is set on every line, so only the line right after ".TP" is read as a tag line.
        tagLine = line == ".TP";
    }
    return options;
}

// The options of the table that --help shows: the entries that begin a line
// ("  -h, --help", "      --json FILE"), not the words of their texts.
std::set<std::string> helpOptions(const std::string& help) {
    // An entry line starts with 2 to 6 spaces, then an optional short option with ", ", then an
    // option. "  -h, --help" gives -h and --help, while "      --json FILE" gives --json. Options
    // in an entry's text are not at the line's start, so they are not taken.
    static const std::regex entry(R"(^ {2,6}(?:(-[a-z]), )?(--?[a-z][a-z-]*))");
    std::set<std::string> options;
    for (const std::string& line : kvtest::lines(help)) {
        std::smatch match;
        if (std::regex_search(line, match, entry)) {
            for (std::size_t i = 1; i < match.size(); ++i) {
                if (match[i].matched) {
                    options.insert(match[i]);
                }
            }
        }
    }
    return options;
}

// The table that --help shows has an entry for every option the manual page
// describes, and for no other.
TEST_F(ReportCommandTest, HelpNamesTheOptionsOfTheManualPage) {
    const struct {
        const char* command;
        const char* manual;
    } commands[] = {{KVLNREPORT_BINARY, KVLNREPORT_MANUAL}, {KVTRACEGEN_BINARY, KVTRACEGEN_MANUAL}};
    // Both programs must exit 0 on --help, and their tables must name exactly the options of their
    // manual pages.
    for (const auto& c : commands) {
        const kvtest::RunResult help = kvtest::run({c.command, "--help"}, dir().path());
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(helpOptions(help.out), manualOptions(c.manual)) << c.manual;
    }
}

// A refused command line says why on one line and shows the help, as
// --help shows it, on standard error.
TEST_F(ReportCommandTest, UsageErrorsSayWhyAndShowTheHelp) {
    // The help text from --help is compared byte for byte with the tail of each refusal.
    const std::string help = report({"--help"}).out;
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "no input given: kvlnscan output files, --trace FILE or --live"},
        {{"--pdf", "x"}, "unknown option '--pdf'"},
        {{"web01.txt", "--html"}, "missing value for --html"},
        {{"--json=", "web01.txt"}, "empty value for --json"},
        {{"--json", "a", "--json=b", "web01.txt"}, "--json given twice"},
        {{"--html", "a", "--json", "a", "web01.txt"}, "--html and --json name the same file"},
    };
    for (const auto& c : cases) {
        const kvtest::RunResult result = report(c.first);
        EXPECT_EQ(result.status, 2) << c.second;
        EXPECT_EQ(result.out, "");
        // Standard error holds the one-line reason, then the whole help text, with nothing on
        // standard output.
        EXPECT_EQ(result.err, "kvlnreport: " + c.second + "\n" + help);
    }
    EXPECT_EQ(help.rfind("usage: kvlnreport ", 0), 0u) << help;
}

// kvlnscan cuts a record's line to 1022 characters, the closing "," and
// all; a longer line is not its own.
TEST_F(ReportCommandTest, LinesUpToTheLongestKvlnscanWritesAreRead) {
    const std::string start = "2026/12/01 08:00:01:000,ICMP: web01(192.0.2.10): echo request seq=1 ";
    // Builds a line of exactly `length` characters before its "\n": start, then 'x' padding, then
    // `end`. For example, line(1022, ",") is 1021 characters and a comma.
    const auto line = [&](std::size_t length, const char* end) {
        return start + std::string(length - start.size() - std::strlen(end), 'x') + end + "\n";
    };
    // A 1022-character line without its comma counts as one that kvlnscan cut, so it is read. A
    // 1021-character line without a comma is refused, since it was not cut at the limit.
    const struct {
        std::string line;
        std::string message;  // empty: read
    } cases[] = {
        {line(1022, ","), ""},
        {line(1022, ""), ""},
        {line(1023, ","), "bad.txt:3: line longer than 1022 characters"},
        {line(1021, ""), "bad.txt:3: line does not end in \",\""},
    };
    for (const auto& c : cases) {
        put("bad.txt", withHeader(c.line));
        const kvtest::RunResult result = report({"bad.txt"});
        EXPECT_EQ(result.status, c.message.empty() ? 0 : 1) << c.line.size();
        EXPECT_EQ(result.err, c.message.empty() ? "" : "kvlnreport: " + c.message + "\n");
        // An accepted line is an ICMP record, so it shows as one poll in the summary. A refused
        // one gives no summary.
        EXPECT_EQ(c.message.empty(), result.out.find("  polls            1,") != std::string::npos) << result.out;
    }
}

// The hosts' places in the ranking, from the first line of the summary to
// the first empty one, by the file names given.
std::vector<std::string> rankingOrder(const std::string& summary, const std::vector<std::string>& files) {
    // The ranking is the text up to the first empty line.
    const std::string ranking = summary.substr(0, summary.find("\n\n"));
    std::vector<std::pair<std::size_t, std::string>> places;
    for (const std::string& file : files) {
        // Each name is searched with a space on both sides, so one name cannot match inside
        // another. A name the ranking lacks gets npos, which sorts after every ranked one.
        places.emplace_back(ranking.find(" " + file + " "), file);
    }
    std::sort(places.begin(), places.end());
    std::vector<std::string> order;
    for (const auto& place : places) {
        order.push_back(place.second);
    }
    return order;
}

// Hosts with equal down time keep the order they were given in, however
// many there are; more down time ranks first.
TEST_F(ReportCommandTest, HostsWithEqualDownTimeKeepTheirOrder) {
    // The host is down from 08:00:10 to 08:00:up, so "20" gives 10 s, "40" gives 30 s and "50"
    // gives 40 s.
    const auto outage = [](const char* up) {
        return withHeader(std::string("2026/12/01 08:00:10:000,DOWN          [web01(192.0.2.10)],\n") +
                          "2026/12/01 08:00:" + up + ":000,UP            [web01(192.0.2.10)],\n");
    };
    std::vector<std::string> given;
    for (int i = 0; i < 24; ++i) {
        // 7 and 24 share no factor, so (i × 7) mod 24 takes each value 0 to 23 once. That gives
        // h10 to h33 in a scrambled order (h10, h17, h24, h31, h14, …), so name order cannot pass
        // for given order.
        given.push_back(put("h" + std::to_string((i * 7) % 24 + 10) + ".txt", outage("20")));
    }
    // worse.txt is placed among the equal hosts and worst.txt at the end, so each must move up
    // past them on down time alone.
    given.insert(given.begin() + 5, put("worse.txt", outage("40")));
    given.push_back(put("worst.txt", outage("50")));
    const kvtest::RunResult result = report(given);
    ASSERT_EQ(result.status, 0) << result.err;
    // Expected order: worst at 40 s, worse at 30 s, then the 24 equal hosts in the order given.
    std::vector<std::string> expected{"worst.txt", "worse.txt"};
    for (const std::string& file : given) {
        if (file[0] == 'h') {
            expected.push_back(file);
        }
    }
    // The summary ranks the worst twenty and counts the rest.
    std::vector<std::string> ranked = rankingOrder(result.out, given);
    // 26 hosts are given and 20 are ranked. The 6 unranked ones sort last in rankingOrder and are
    // dropped here.
    ranked.resize(20);
    expected.resize(20);
    EXPECT_EQ(ranked, expected);
    EXPECT_NE(result.out.find("\n  and 6 more hosts (every host: --html FILE or --json FILE)\n"), std::string::npos)
        << result.out;
}

}  // namespace
