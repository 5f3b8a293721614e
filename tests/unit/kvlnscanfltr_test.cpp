#include "kvlnscanfltr.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "corekiterr.h"
#include "kvlnscan.h"
#include "kvoptiontable.h"
#include "kvtestsupport.h"

namespace {

using kvtest::readFile;
using kvtest::TempDir;
using kvtest::writeFile;

using Err = CKvToolException;
using Given = std::vector<std::pair<OptionRow, const char*>>;

// The first and last record dates that the header's time range is checked against.
const char kDate[] = "2006/03/01 12:00:00:000";
const char kLaterDate[] = "2006/03/02 08:15:30:250";

// A work-CSV record line: ten columns, the closing comma and the line feed.
// Column 2 is "32", column 3 "8" and column 7 "0x0001".
std::string record(const std::string& date, const std::string& text) {
    // E.g. `record(kDate, "ok")` gives "2006/03/01
    // 12:00:00:000,32,8,28,label,48,0x0001,2,2,ok,\n": column 9 holds the text length, column 10
    // the text, and the closing comma leaves an empty column 11.
    return date + ",32,8,28,label,48,0x0001,2," + std::to_string(text.size()) + "," + text + ",\n";
}

// The text of the DEFAULT exception raised for a settings problem; `subject` names what was wrong.
std::string configWarning(const std::string& subject) {
    return "invalid configuration. [" + subject + "]\noperates by default...continues.";
}

std::string localHostName() {
    // The buffer is zeroed and one byte is kept back from `gethostname`, so the name stays
    // NUL-terminated even when cut.
    char name[1024] = {};
    // On failure the expected header shows no host name at all.
    if (gethostname(name, sizeof(name) - 1) != 0) {
        name[0] = '\0';
    }
    return name;
}

// One filter run in a scratch command directory, for -a 10.0.0.1 -h web01
// -o out.txt plus whatever options a test adds.
class FilterRun {
public:
    // Later `give` calls add rows to the three required ones; settings go into the scratch
    // directory, which `initialize` uses as the command directory by default.
    explicit FilterRun(const Given& given = {}, const char* settings = nullptr) {
        _options.give(OPTION_A, "10.0.0.1");
        _options.give(OPTION_H, "web01");
        _options.give(OPTION_O, "out.txt");
        for (const auto& option : given) {
            _options.give(option.first, option.second);
        }
        if (settings != nullptr) {
            writeFile(_dir.file("kvlnscan.ini"), settings);
        }
    }

    // The message of the settings warning raised, or "" when there is none.
    std::string initialize(const std::string& cmdDir = "") {
        try {
            // An empty `cmdDir` selects the scratch directory, where kvlnscan.ini was written.
            _filter.initialize(cmdDir.empty() ? _dir.path().c_str() : cmdDir.c_str(), _options.rows());
        } catch (Err& e) {
            // A settings warning is a DEFAULT exception; any other type also fails the test here,
            // but its message is still returned.
            EXPECT_EQ(e.getType(), Err::DEFAULT) << e.getMessage();
            return e.getMessage();
        }
        return "";
    }

    // The whole output file for the given work CSV, and the record count.
    std::string run(const std::string& csv, int* count = nullptr) {
        std::string input = _dir.file("work.csv");
        writeFile(input, csv);
        // `execute` returns the number of records written, which the CSV-form test counts.
        int written = _filter.execute(input.c_str(), output().c_str());
        if (count != nullptr) {
            *count = written;
        }
        return readFile(output());
    }

    std::string output() const { return _dir.file("out.txt"); }

    // The output after the two header lines.
    std::string records(const std::string& csv) {
        std::string text = run(csv);
        // The second line feed ends the header; output without two complete lines gives "".
        size_t headerEnd = text.find('\n', text.find('\n') + 1);
        return headerEnd == std::string::npos ? "" : text.substr(headerEnd + 1);
    }

    CKvHostTraceFilter& filter() { return _filter; }
    _OPTIONS* options() { return _options.rows(); }

private:
    TempDir _dir;
    // Holds the rows passed to `initialize`.
    kvtest::OptionTable _options;
    CKvHostTraceFilter _filter;
};

// ---------------------------------------------------------------- settings

struct SettingsCase {
    const char* name;
    // Null skips writing kvlnscan.ini, so the filter runs without a settings file.
    const char* settings;  // content of kvlnscan.ini, null for none
    Given given;           // beyond -a -h -o
    std::string warning;
    std::string records;  // output lines for one ICMP record of 10.0.0.1
};

TEST(HostFilterSettingsTest, OutputFormColumnsAndWarnings) {
    const std::string text = "ICMP: 10.0.0.1: ok";
    // A plain run without a settings file writes the MSG form: the date and an event label.
    const std::string msgForm = std::string(kDate) + ",ICMP SEND     [10.0.0.1],\n";
    // Columns 1 and 10, the form used whenever no usable column setting applies.
    const std::string defaultColumns = std::string(kDate) + "," + text + ",\n";
    // Selects columns 2 and 3, giving "32,8,".
    const char* standard23 = "[standard]\ncolumns = 2,3\n";
    // E.g. "element rules" keeps 3, 0010 and 7 and drops x, 1025 and the empty element, then
    // writes columns 3, 7 and 10 in record order: "8,0x0001,text,". "too long or not digits" keeps
    // nothing and writes only ",".
    const SettingsCase cases[] = {
        {"no file, plain run", nullptr, {}, "", msgForm},
        {"no file, -d", nullptr, {{OPTION_D, nullptr}}, "", defaultColumns},
        {"no file, -i", nullptr, {{OPTION_I, "trace.trc"}}, "", defaultColumns},
        {"no file, -t", nullptr, {{OPTION_T, "work.csv"}}, "", defaultColumns},
        {"no file, -m full", nullptr, {{OPTION_M, "full"}}, configWarning("file"), defaultColumns},
        {"file, plain run", standard23, {}, "", "32,8,\n"},
        {"fallback to standard", standard23, {{OPTION_M, "full"}}, configWarning("mode \"full\""), "32,8,\n"},
        {"no fallback for standard2",
         standard23,
         {{OPTION_M, "standard2"}},
         configWarning("mode \"standard2\""),
         defaultColumns},
        {"mode's own section", "[full]\ncolumns = 3\n[standard]\ncolumns = 2\n", {{OPTION_M, "full"}}, "", "8,\n"},
        {"no standard section", "[full]\ncolumns = 3\n", {}, configWarning("mode \"standard\""), defaultColumns},
        {"section without key", "[standard]\nother = 2\n", {}, configWarning("key \"columns\""), defaultColumns},
        {"CR LF in the file",
         "[standard]\r\ncolumns = 2\n",
         {{OPTION_D, nullptr}},
         configWarning("linefeed code"),
         defaultColumns},
        {"element rules", "[standard]\ncolumns = 3, x, 0010, 1025, , 7\n", {}, "", "8,0x0001," + text + ",\n"},
        {"too long or not digits", "[standard]\ncolumns = 00010, 7a, 12345\n", {}, "", ",\n"},
        {"no number at all", "[standard]\ncolumns = abc\n", {}, "", ",\n"},
        {"several key lines", "[standard]\ncolumns = 2\ncolumns = 10,3\n", {}, "", "32,8," + text + ",\n"},
        {"record order, not settings order", "[standard]\ncolumns = 10, 1\n", {}, "", defaultColumns},
        {"column 11 is the empty last field", "[standard]\ncolumns = 1, 11\n", {}, "", std::string(kDate) + ",,\n"},
        {"columns past the record ignored", "[standard]\ncolumns = 1, 12, 1024\n", {}, "", std::string(kDate) + ",\n"},
    };
    // A fresh `FilterRun` per case, so no settings file or options carry over.
    for (const SettingsCase& c : cases) {
        FilterRun run(c.given, c.settings);
        EXPECT_EQ(run.initialize(), c.warning) << c.name;
        // After a warning the filter goes on with the settings in force.
        EXPECT_EQ(run.records("\n" + record(kDate, text)), c.records) << c.name;
    }
}

// 1 + 1020 characters of directory is too long for the settings path, so the file warning is
// raised and the default columns 1 and 10 are written, where a plain run with no file at all
// writes the MSG form.
TEST(HostFilterSettingsTest, OverlongCommandDirectoryWarnsAndKeepsTheDefaults) {
    FilterRun run;
    EXPECT_EQ(run.initialize("/" + std::string(1020, 'd')), configWarning("file"));
    EXPECT_EQ(run.records("\n" + record(kDate, "ICMP: web01: x")), std::string(kDate) + ",ICMP: web01: x,\n");
}

// A null command directory or a null option table each raise PROC_ARGUMENT instead of a settings
// warning.
TEST(HostFilterSettingsTest, MissingArgumentsStopTheRun) {
    FilterRun run;
    const std::pair<const char*, _OPTIONS*> calls[] = {{nullptr, run.options()}, {"/tmp", nullptr}};
    for (const auto& call : calls) {
        try {
            run.filter().initialize(call.first, call.second);
            ADD_FAILURE() << "no failure raised";
        } catch (Err& e) {
            EXPECT_EQ(e.getType(), Err::PROC_ARGUMENT);
            EXPECT_STREQ(e.getMessage(), "invalid configuration.");
        }
    }
}

// ------------------------------------------------------------------ header

struct HeaderCase {
    const char* name;
    std::string input;
    Given given;
    std::string from;
    std::string to;
    bool localHost;
};

// The header reads "from [first] to [last] host (kvlnscan Ver 1.0 S)" over a dash line of the same
// length. "first" is the first field of the second input line, because line one is skipped even
// when it is a record; "last" is the first field of the last line, which is empty when that line
// is empty.
TEST(HostFilterHeaderTest, TimeRangeAndHost) {
    const std::string first = record(kDate, "x");
    const std::string last = record(kLaterDate, "y");
    const HeaderCase cases[] = {
        {"work CSV", "\n" + first + record("2006/03/01 13:00:00:000", "z") + last, {}, kDate, kLaterDate, true},
        {"empty last line", "\n" + first + "\n", {{OPTION_D, nullptr}}, kDate, "", true},
        {"single line", first, {}, "", kDate, true},
        {"empty input", "", {}, "", "", true},
        {"-t file starts with a record",
         record("2006/01/01 00:00:00:000", "w") + first + last,
         {{OPTION_T, "mine.csv"}},
         kDate,
         kLaterDate,
         false},
        {"-i run", "\n" + first + last, {{OPTION_I, "trace.trc"}}, kDate, kLaterDate, false},
    };
    for (const HeaderCase& c : cases) {
        FilterRun run(c.given);
        run.initialize();
        // Only a plain work-CSV run names the local host; with -t or -i the name is empty.
        std::string host = c.localHost ? localHostName() : "";
        std::string line = "from [" + c.from + "] to [" + c.to + "] " + host + " (kvlnscan Ver 1.0 S)";
        std::vector<std::string> lines = kvtest::lines(run.run(c.input));
        ASSERT_GE(lines.size(), 2u) << c.name;
        EXPECT_EQ(lines[0], line) << c.name;
        EXPECT_EQ(lines[1], std::string(line.size(), '-')) << c.name;
    }
}

// Input: "\n", 1022 ones, "\n", then 1021 twos and "\n". The 1022 ones fill a whole piece, so the
// from field is all of them; the header is cut to 1022 characters, "from [" plus 1016 ones, and no
// records are written.
TEST(HostFilterHeaderTest, OverlongFieldsAreCutToOneLine) {
    FilterRun run;
    run.initialize();
    const std::string from(1022, '1');
    const std::string to(1021, '2');
    std::string text = run.run("\n" + from + "\n" + to + "\n");
    std::string line = ("from [" + from).substr(0, 1022);
    EXPECT_EQ(text, line + "\n" + std::string(line.size(), '-') + "\n");
}

// What reading the whole input would give: readln's pieces of at most 1022
// characters, the first field of the second piece and of the last one.
std::pair<std::string, std::string> timeRangeReadingEveryPiece(const std::string& input) {
    // Splits at line feeds but caps each piece at 1022 characters; e.g. a 1023-character line and
    // its feed give a 1022-character piece and then a 2-character one.
    std::vector<std::string> pieces;
    for (size_t at = 0; at < input.size();) {
        size_t feed = input.find('\n', at);
        size_t end = std::min(feed == std::string::npos ? input.size() : feed + 1, at + 1022);
        pieces.push_back(input.substr(at, end - at));
        at = end;
    }
    // The first comma-separated field of a piece, without its line feed.
    auto firstField = [](std::string piece) {
        piece.erase(std::remove(piece.begin(), piece.end(), '\n'), piece.end());
        return piece
            .substr(piece.find_first_not_of(" \t") == std::string::npos ? piece.size() : piece.find_first_not_of(" \t"))
            .substr(0, piece.find(','));
    };
    // Empty strings stand for a missing second piece or an empty input.
    return {pieces.size() > 1 ? firstField(pieces[1]) : "", pieces.empty() ? "" : firstField(pieces.back())};
}

// The header finds the last line from the end of the input instead of
// reading every line; on inputs whose lines straddle the 1022-character
// pieces, the chunks it searches back in and the stream buffer, it must find
// what reading every line finds.
TEST(HostFilterHeaderTest, TimeRangeEqualsReadingEveryLine) {
    // A fixed seed makes every round reproducible from its number.
    std::mt19937 random(20261213);
    // Lengths cluster around one piece of 1022 and around larger sizes, so lines cross the
    // boundaries in different places.
    const size_t lengths[] = {0, 1, 6, 1020, 1021, 1022, 1023, 1024, 2044, 2045, 4095, 4097, 9000};
    for (int round = 0; round < 120; ++round) {
        std::string input;
        // Every third round has 1 to 3 lines, to test the edge cases; the other rounds have 0 to
        // 399.
        const int lineCount = round % 3 == 0 ? 1 + static_cast<int>(random() % 3) : static_cast<int>(random() % 400);
        for (int n = 0; n < lineCount; ++n) {
            std::string line = "t" + std::to_string(round) + "_" + std::to_string(n) + ",";
            const size_t length = lengths[random() % (sizeof(lengths) / sizeof(lengths[0]))];
            while (line.size() < length) {
                line += "f" + std::to_string(line.size()) + ",";
            }
            // A length of 0 still writes a one-character line "t".
            input += line.substr(0, std::max<size_t>(length, 1)) + "\n";
        }
        // A third of the inputs lose the final line feed, and some of the others gain an empty
        // last line.
        if (random() % 3 == 0 && !input.empty()) {
            input.pop_back();  // no line feed at the very end
        } else if (random() % 4 == 0) {
            input += "\n";
        }
        // With -t the host name is empty, hence the two blanks before "(kvlnscan" below.
        FilterRun run({{OPTION_T, "work.csv"}});
        run.initialize();
        const std::pair<std::string, std::string> range = timeRangeReadingEveryPiece(input);
        const std::string line =
            ("from [" + range.first + "] to [" + range.second + "]  (kvlnscan Ver 1.0 S)").substr(0, 1022);
        EXPECT_EQ(kvtest::lines(run.run(input)).at(0), line) << "round " << round;
    }
}

// /proc/self/mem opens as a regular file but cannot be read from its start.
TEST(HostFilterHeaderTest, ReadingFailureNamesTheInputAsTheUserKnowsIt) {
    if (!kvtest::exists("/proc/self/mem")) {
        GTEST_SKIP() << "no /proc/self/mem";
    }
    // The message names the input as "temporary file" unless -t gave one, in which case it uses
    // the -t value; the detail holds the real path.
    const std::pair<Given, std::string> cases[] = {
        {{}, "read error. [temporary file]"},
        {{{OPTION_T, "mine.csv"}}, "read error. [mine.csv]"},
    };
    for (const auto& c : cases) {
        FilterRun run(c.first);
        run.initialize();
        try {
            run.filter().execute("/proc/self/mem", run.output().c_str());
            ADD_FAILURE() << "no failure raised";
        } catch (Err& e) {
            EXPECT_EQ(e.getType(), Err::FILE_READ);
            EXPECT_STREQ(e.getDetail(), "/proc/self/mem");
            EXPECT_EQ(e.getMessage(), c.second);
        }
    }
}

// --------------------------------------------------------------- selection

struct SelectionCase {
    const char* text;
    bool selected;
};

// An address matches only when no digit touches it on either side, and every occurrence is tried.
// The host name matches as a case-sensitive substring, so "web012" also matches. -d makes a
// selected record appear whole with columns 1 and 10.
TEST(HostFilterSelectionTest, AddressBoundariesAndHostName) {
    const SelectionCase cases[] = {
        {"ping 10.0.0.1 ok", true},
        {"10.0.0.1", true},
        {"ping 10.0.0.12", false},
        {"ping 10.0.0.1. ok", true},
        {"host=10.0.0.1 ok", true},
        {"ping to 10.0.0.1", true},
        {"x10.0.0.1", true},
        {"210.0.0.1", false},
        // Every occurrence counts, not only the first.
        {"110.0.0.1 then 10.0.0.1", true},
        {"10.0.0.12 then 10.0.0.1", true},
        {"110.0.0.1 then 10.0.0.12", false},
        {"web012 ok", true},
        {"WEB01 ok", false},
        {"we b01 ok", false},
        {"nothing", false},
    };
    for (const SelectionCase& c : cases) {
        FilterRun run({{OPTION_D, nullptr}});
        run.initialize();
        std::string expected = c.selected ? std::string(kDate) + "," + c.text + ",\n" : "";
        EXPECT_EQ(run.records("\n" + record(kDate, c.text)), expected) << c.text;
    }
}

// The MSG form shows events only; the CSV form keeps every record of the
// host. A record needs ten fields, the closing comma is not needed.
TEST(HostFilterSelectionTest, RecordShapeAndEventPerForm) {
    // Nine fields, with no length column: too few to be a record, even though it names web01.
    const std::string nineFields = std::string(kDate) + ",32,8,28,label,48,0x0001,2,ICMP: web01: x\n";
    // Ten fields without the closing comma are still a record.
    const std::string tenFields = std::string(kDate) + ",32,8,28,label,48,0x0001,2,5,ICMP: web01: y\n";
    const std::string noEvent = record(kDate, "web01 says hello");
    const std::string input = "\n" + nineFields + tenFields + noEvent;

    FilterRun msg;
    msg.initialize();
    EXPECT_EQ(msg.records(input), std::string(kDate) + ",ICMP SEND     [web01],\n");

    FilterRun csv({{OPTION_D, nullptr}});
    csv.initialize();
    int count = 0;
    // Only the count is used from this run; `records` runs the same input again for the text.
    csv.run(input, &count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(csv.records(input),
              std::string(kDate) + ",ICMP: web01: y,\n" + std::string(kDate) + ",web01 says hello,\n");
}

// ---------------------------------------------------------------- MSG form

struct EventCase {
    const char* text;
    const char* event;  // null: the record is not written
};

// Labels are padded to 14 characters. The bracket holds the text after the event marker up to ": "
// for ICMP and [C], or up to "(" for linkUp and linkDown. AR=T:2 gives AUTO RECOVERY; F, T, T:1
// and an empty value give the plain transition; any other AR value, an unclosed bracket or no AR
// at all leave the record out.
TEST(HostFilterMsgFormTest, EventKindsAndPieces) {
    const EventCase cases[] = {
        {"ICMP: web01: reply", "ICMP SEND     [web01]"},
        {"[C] UP : web01: x", "UP            [web01]"},
        {"[C] DOWN : web01: x", "DOWN          [web01]"},
        {"[T] - linkUp: web01( p1) [AR=F]", "DOWN -> UP    [web01]"},
        {"[T] - linkUp: web01( p1) [AR=T:1]", "DOWN -> UP    [web01]"},
        {"[T] - linkUp: web01( p1) [AR=T:2]", "AUTO RECOVERY [web01]"},
        {"[T] - linkDown: web01( p1) [AR=F]", "UP -> DOWN    [web01]"},
        {"[T] - linkDown: web01( p1) [AR=T:1]", "UP -> DOWN    [web01]"},
        {"[T] - linkDown: web01( p1) [AR=T:2]", "AUTO RECOVERY [web01]"},
        // Ties and AR values.
        {"[C] UP : web01: ICMP: other: x", "ICMP SEND     [other]"},
        {"[T] - linkUp: web01( a) [T] - linkDown: b( c) [AR=F]", "UP -> DOWN    [b]"},
        {"[T] - linkUp: web01( p1) [AR=T:10]", nullptr},
        {"[T] - linkUp: web01( p1) [AR=T]", "DOWN -> UP    [web01]"},
        {"[T] - linkUp: web01( p1) [AR=]", "DOWN -> UP    [web01]"},
        {"[T] - linkUp: web01( p1) [AR=X]", nullptr},
        {"[T] - linkUp: web01( p1) [AR=F", nullptr},
        {"[T] - linkUp: web01( p1)", nullptr},
        {"[T] - linkup: web01( p1) [AR=F]", nullptr},
        // Cuts that would be empty or out of range leave the text whole.
        {"web01 ICMP: ", "ICMP SEND     [web01 ICMP]"},
        {"ICMP: : web01", "ICMP SEND     [: web01]"},
        {"[C] UP : web01 x", "UP            [web01 x]"},
        {"[T] - linkDown: web01 [AR=F]", "UP -> DOWN    [web01 [AR=F]]"},
        {"ICMP: %s%n web01: x", "ICMP SEND     [%s%n web01]"},
        // The piece ends at the first ": ", not at a lone ":".
        {"ICMP: web01:x: y", "ICMP SEND     [web01:x]"},
        {"ICMP: web01:", "ICMP SEND     [web01:]"},
    };
    // A fresh filter per case, in the MSG form since no -d and no settings are given.
    for (const EventCase& c : cases) {
        FilterRun run;
        run.initialize();
        std::string expected = c.event != nullptr ? std::string(kDate) + "," + c.event + ",\n" : "";
        EXPECT_EQ(run.records("\n" + record(kDate, c.text)), expected) << c.text;
    }
}

// A full line loses its closing "," and last character to the line feed.
TEST(HostFilterMsgFormTest, OverlongPieceIsCutToTheLine) {
    FilterRun run;
    run.initialize();
    // 5 + 1000 = 1005 characters.
    const std::string piece = "web01" + std::string(1000, 'p');
    // 1 + 9 commas + "ICMP: " (6) + 1005 + "," = 1022.
    const std::string line = "d,,,,,,,,,ICMP: " + piece + ",";
    ASSERT_EQ(line.size(), 1022u);  // one full piece; its line feed comes alone
    // "d,ICMP SEND     [" is 17 characters, and 17 + 1005 = 1022, so the closing "]," is dropped.
    std::string expected = ("d,ICMP SEND     [" + piece).substr(0, 1022) + "\n";
    EXPECT_EQ(run.records("\n" + line + "\n"), expected);
}

// 18 characters for "d,2,...,9," plus 5 + 999 make 1022. All ten columns would end with one more
// comma; the line feed takes that comma's place.
TEST(HostFilterCsvFormTest, FullLineEndsWithALineFeedInPlaceOfItsLastCharacter) {
    FilterRun run({}, "[standard]\ncolumns = 1,2,3,4,5,6,7,8,9,10\n");
    run.initialize();
    const std::string line = "d,2,3,4,5,6,7,8,9,web01" + std::string(999, 't');
    ASSERT_EQ(line.size(), 1022u);
    EXPECT_EQ(run.records("\n" + line + ",\n"), line + "\n");
}

}  // namespace
