#include "lnscanfltr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "corekiterr.h"
#include "kvtestsupport.h"
#include "lnscanlist.h"

namespace {

using kvtest::readFile;
using kvtest::TempDir;
using kvtest::writeFile;

using Err = CKvToolException;

// The smallest concrete filter: the header counts the input lines (so that
// the records only come out when the frame rewinds the input after it), the
// records whose first field is "yes" are selected, and a record is written
// as its fields joined by "|".
class EchoFilter : public CKvAbsCSVFilter {
public:
    bool failHeader = false;

protected:
    void _writeHeader() override {
        if (failHeader) {
            throw Err("test", 1, 0, Err::DEFAULT, nullptr, "header failed");
        }
        char line[LINE_SIZE];
        int lines = 0;
        while (_inputFile.readln(line, LINE_SIZE - 1)) {
            ++lines;
        }
        _outputFile.writeln(("header " + std::to_string(lines) + "\n").c_str());
    }

    bool _filtering(CKvStringList* fields) override {
        return fields->get(0) != nullptr && std::string(fields->get(0)) == "yes";
    }

    void _format(char* buffer, int size, CKvStringList* fields) override {
        std::string line;
        for (int i = 0; i < fields->count(); ++i) {
            line += (i > 0 ? "|" : "") + std::string(fields->get(i));
        }
        std::snprintf(buffer, static_cast<size_t>(size), "%s\n", line.c_str());
    }
};

// The same filter, naming the keyword that every selected line holds: the
// frame then takes out only the lines that hold it.
class KeywordFilter : public EchoFilter {
protected:
    bool _mayMatch(const char* line) override { return std::strstr(line, "yes") != nullptr; }
    int _getKeywords(const char* keywords[]) override {
        keywords[0] = "yes";
        return 1;
    }
};

// How many descriptors the process holds, to see that a failed run left
// neither file open.
size_t openDescriptors() { return kvtest::listDir("/proc/self/fd").size(); }

class CsvFilterTest : public ::testing::Test {
protected:
    // Runs the filter over content; the output is in output().
    int run(const std::string& content) {
        writeFile(input, content);
        return filter.execute(input.c_str(), output.c_str());
    }
    // Runs the filter over content, which must fail, and returns the failure.
    Err runFailing(const std::string& content) {
        try {
            run(content);
        } catch (Err& e) {
            return e;
        }
        ADD_FAILURE() << "no failure raised";
        return Err();
    }
    std::string written() const { return readFile(output); }

    TempDir dir;
    std::string input = dir.file("in.csv");
    std::string output = dir.file("out.txt");
    EchoFilter filter;
};

TEST_F(CsvFilterTest, EmptyInputWritesTheHeaderOnly) {
    EXPECT_EQ(run(""), 0);
    EXPECT_EQ(written(), "header 0\n");
}

// Leading blanks go, but those before the line feed stay: the trim runs
// before the line feed is removed. Unselected records are not counted.
TEST_F(CsvFilterTest, WritesAndCountsTheSelectedRecordsOnly) {
    EXPECT_EQ(run("yes,a\nno,b\n \tyes,c \nyes\nyes,,d,\nYES,e\nyes,f"), 5);
    EXPECT_EQ(written(), "header 7\nyes|a\nyes|c \nyes\nyes||d|\nyes|f\n");
}

TEST_F(CsvFilterTest, ReadsAnOverlongLineInPiecesOfItsOwn) {
    std::string first = "yes," + std::string(1018, 'a');  // one full piece of 1022
    std::string second = "yes," + std::string(474, 'b');
    EXPECT_EQ(run(first + second + "\n"), 2);
    EXPECT_EQ(written(), "header 2\nyes|" + first.substr(4) + "\nyes|" + second.substr(4) + "\n");
}

TEST_F(CsvFilterTest, CarriageReturnStopsTheRunAfterWhatWasWritten) {
    size_t before = openDescriptors();
    Err e = runFailing("yes,a\nno,b\nyes,c\r\nyes,d\n");
    EXPECT_EQ(e.getType(), Err::FILE_LF);
    EXPECT_EQ(e.getErrno(), 0);
    EXPECT_EQ(std::string(e.getDetail()), input);
    EXPECT_STREQ(e.getMessage(), "");
    EXPECT_EQ(openDescriptors(), before);
    EXPECT_EQ(written(), "header 4\nyes|a\n");
}

TEST_F(CsvFilterTest, OpenFailuresKeepTheCauseAndItsPath) {
    struct Case {
        std::string input;
        std::string output;
        int type;
        std::string detail;
    };
    writeFile(input, "yes,a\n");
    const Case cases[] = {
        {input, dir.file("missing/out.txt"), Err::FILE_OPEN, dir.file("missing/out.txt")},
        {dir.file("absent.csv"), output, Err::FILE_OPEN, dir.file("absent.csv")},
        {"", output, Err::PROC_ARGUMENT, ""},
        {input, "", Err::PROC_ARGUMENT, ""},
    };
    size_t before = openDescriptors();
    for (const Case& c : cases) {
        try {
            filter.execute(c.input.c_str(), c.output.c_str());
            ADD_FAILURE() << "no failure for " << c.input << " -> " << c.output;
        } catch (Err& e) {
            EXPECT_EQ(e.getType(), c.type) << c.input << " -> " << c.output;
            EXPECT_EQ(std::string(e.getDetail()), c.detail);
        }
        EXPECT_EQ(openDescriptors(), before) << c.input << " -> " << c.output;
    }
}

// /dev/full takes a stream's buffer but refuses to store it: a small output
// fails when it is closed, a large one already while records are written.
TEST_F(CsvFilterTest, WriteAndCloseFailuresOfTheOutput) {
    output = "/dev/full";
    if (!kvtest::exists(output)) {
        GTEST_SKIP() << "no /dev/full";
    }
    std::string many;
    while (many.size() < std::size_t{2} * CKvFileAccess::STREAM_BUFFER_SIZE) {
        many += "yes," + std::string(100, 'x') + "\n";
    }
    EXPECT_EQ(runFailing("yes,a\n").getType(), Err::FILE_CLOSE);
    EXPECT_EQ(runFailing(many).getType(), Err::FILE_WRITE);
}

TEST_F(CsvFilterTest, HeaderFailurePassesUnchangedAndClosesBothFiles) {
    filter.failHeader = true;
    size_t before = openDescriptors();
    Err e = runFailing("yes,a\n");
    EXPECT_EQ(e.getType(), Err::DEFAULT);
    EXPECT_STREQ(e.getMessage(), "header failed");
    EXPECT_EQ(openDescriptors(), before);
}

TEST_F(CsvFilterTest, RunsAgainAfterAFailure) {
    runFailing("yes,a\r\n");
    EXPECT_EQ(run("yes,b\n"), 1);
    EXPECT_EQ(written(), "header 1\nyes|b\n");
}

// What a filter gives for an input: its output, or the type of its failure
// and the output written before it.
std::string outcome(CKvAbsCSVFilter& filter, const std::string& input, const std::string& output) {
    try {
        const int count = filter.execute(input.c_str(), output.c_str());
        return std::to_string(count) + " records\n" + readFile(output);
    } catch (Err& e) {
        return "failed " + std::to_string(e.getType()) + "\n" + readFile(output);
    }
}

// Lines passed over because they hold no keyword change nothing: whatever
// the input, the filter that names its keyword writes what the one that
// looks at every line writes, and fails where it fails. The inputs put the
// keyword and carriage returns where lines are cut into pieces and where the
// input is cut into blocks.
TEST(CsvFilterKeywordTest, PassingOverLinesWithoutAKeywordChangesNothing) {
    const std::size_t block = std::size_t{2} * CKvFileAccess::STREAM_BUFFER_SIZE;
    std::string filler;
    while (filler.size() < block + 3000) {
        filler += "no,line " + std::to_string(filler.size()) + "\n";
    }
    std::vector<std::pair<std::string, std::string>> inputs = {
        {"empty", ""},
        {"no line feed at the end", "yes,a\nno\nyes,b"},
        {"carriage return in a line without the keyword", "yes,a\nno,b\r\nyes,c\n"},
        {"carriage return not before the line feed", "no,\rb\nyes,c\r\n"},
        {"NUL before the keyword", std::string("x") + '\0' + "yes,a\nyes,b\n"},
        {"NUL before a carriage return", std::string("no") + '\0' + "\r\nyes,b\n"},
        {"blanks around", " \tyes,a \t\n\t yes \n"},
    };
    for (std::size_t at : {1014u, 1017u, 1018u, 1019u, 1020u, 1021u, 1022u, 2040u, 2043u, 2044u}) {
        std::string line(2100, 'z');
        line.replace(at, 3, "yes");
        line.replace(0, 4, "yes,");
        inputs.push_back({"long line, keyword at " + std::to_string(at), "no\n" + line + "\nyes,after\n"});
        std::string noKeyword(2100, 'z');
        noKeyword.replace(at, 2, "\r\n");
        inputs.push_back({"long line, carriage return at " + std::to_string(at), noKeyword + "yes,after\n"});
    }
    // The first block ends after block bytes: the line "yes,ab" is put so
    // that the edge falls at each of its bytes and either side of it.
    for (std::size_t before = 0; before < 11; ++before) {
        const std::size_t at = block + 2 - before;
        std::string input = filler;
        input.replace(at - 2, 8, "\nyes,ab\n");
        inputs.push_back({"keyword across the block edge, " + std::to_string(before), input});
        input = filler;
        input.replace(at - 1, 2, "\r\n");
        inputs.push_back({"carriage return at the block edge, " + std::to_string(before), input});
    }
    TempDir dir;
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.first);
        writeFile(dir.file("in.csv"), input.second);
        EchoFilter everyLine;
        KeywordFilter keyword;
        const std::string expected = outcome(everyLine, dir.file("in.csv"), dir.file("every.txt"));
        EXPECT_EQ(outcome(keyword, dir.file("in.csv"), dir.file("keyword.txt")), expected);
    }
}

}  // namespace
