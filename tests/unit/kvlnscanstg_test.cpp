/*
 * Tests for the staging steps of kvlnscan: choosing a free temporary path, copying a trace file,
 * and turning trace copies, or a file the operator names, into the work CSV. The tests write
 * straight into the command's shared option table and path buffers, and the fixture clears them
 * before and after each test so that no case sees another's values. Trace files are built by
 * rendering kvtrace records, and the CSV is checked through its tenth column. Thrown errors are
 * compared by type and message, with a helper that turns a normal return into a sentinel.
 */
#include "kvlnscan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "corekiterr.h"
#include "kvtestsupport.h"
#include "kvtracewriter.h"

namespace {

using Err = CKvToolException;

// Passed as the label to the copy step; it shows up in the open error when the target cannot be
// opened, as in "open error. [temporary file]".
const char kTemporaryLabel[] = "temporary file";
// How many seconds of candidate names a test occupies: a call made within
// this many seconds of the set-up meets only occupied names.
const int kClockWindow = 5;

// Clears every option row and zeroes all five path buffers, KVLNSCAN_PATH_SIZE bytes each, so a
// name or option given in one test cannot leak into the next one.
void resetRunState() {
    for (_OPTIONS& row : options) {
        row.specified = false;
        row.value = nullptr;
    }
    for (char* buffer : {cmdDir, outputFile, copyTrcFile1, copyTrcFile2, workCsvFile}) {
        std::memset(buffer, 0, KVLNSCAN_PATH_SIZE);
    }
}

// Gives the option in the command's own table, as the command line check does.
void giveOption(OptionRow row, std::string& value) {
    options[row].specified = true;
    // The row keeps a pointer into the caller's string, so that string must outlive the step call;
    // each test keeps it as a local until the step has run.
    options[row].value = &value[0];
}

void setPath(char* buffer, const std::string& path) {
    std::memset(buffer, 0, KVLNSCAN_PATH_SIZE);
    // Copies at most KVLNSCAN_PATH_SIZE - 1 bytes after zeroing the buffer, so the last byte stays
    // NUL even when the path is longer and gets cut.
    path.copy(buffer, KVLNSCAN_PATH_SIZE - 1);
}

// Gives fourteen digits, from year down to second, in local time; 16 bytes hold them and the NUL.
std::string stampAt(std::time_t when) {
    char text[16] = {};
    std::strftime(text, sizeof(text), "%Y%m%d%H%M%S", std::localtime(&when));
    return text;
}

// The name the step is expected to choose, e.g. with 3 underscores and ".csv" the stamp is
// followed by "___.csv".
std::string tempPath(const std::string& dir, std::time_t when, unsigned underscores, const std::string& suffix) {
    return dir + "/kvlnscan" + stampAt(when) + std::string(underscores, '_') + suffix;
}

// The names a call could choose with this many underscores, from now on.
std::set<std::string> candidates(const std::string& dir, std::time_t from, unsigned underscores,
                                 const std::string& suffix) {
    std::set<std::string> names;
    // Covers kClockWindow seconds from the given one, so the expected name still matches if the
    // clock ticks between set-up and the call.
    for (int s = 0; s < kClockWindow; ++s) {
        names.insert(tempPath(dir, from + s, underscores, suffix));
    }
    return names;
}

class StagingStepTest : public ::testing::Test {
protected:
    void SetUp() override { resetRunState(); }
    void TearDown() override { resetRunState(); }

    std::string makeTempPath(const std::string& in, const std::string& suffix, unsigned underscores) {
        char path[KVLNSCAN_PATH_SIZE] = {};
        if (!_MakeTempPath(path, sizeof(path), in.c_str(), suffix.c_str(), underscores)) {
            // A failed call gives a text that can never equal an expected path.
            return "<false>";
        }
        return path;
    }

    kvtest::TempDir dir{kvtest::Reach::Everyone};
};

TEST_F(StagingStepTest, TempPathIsPrefixTimeUnderscoresAndSuffix) {
    struct Case {
        const char* suffix;
        unsigned underscores;
    } cases[] = {{"1.trc", 0}, {".csv", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suffix);
        const std::time_t before = std::time(nullptr);
        const std::string path = makeTempPath(dir.path(), c.suffix, c.underscores);
        const std::time_t after = std::time(nullptr);
        std::set<std::string> expected;
        // Any second from before to after is accepted, because the call may read the clock in
        // either of them.
        for (std::time_t t = before; t <= after; ++t) {
            expected.insert(tempPath(dir.path(), t, c.underscores, c.suffix));
        }
        EXPECT_EQ(expected.count(path), 1u) << path;
        EXPECT_FALSE(kvtest::exists(path)) << "the name is chosen, not created";
    }
}

// Makes something of one kind at a path.
using Occupant = void (*)(const std::string& path);

void regularFile(const std::string& path) { kvtest::writeFile(path, "keep me"); }
void unreadableFile(const std::string& path) {
    kvtest::writeFile(path, "keep me");
    chmod(path.c_str(), 0);
}
void directory(const std::string& path) { kvtest::makeDir(path); }
void fifo(const std::string& path) { mkfifo(path.c_str(), 0600); }
void symlinkToFile(const std::string& path) {
    kvtest::writeFile(path + ".target", "keep me");
    symlink((path + ".target").c_str(), path.c_str());
}
void danglingSymlink(const std::string& path) { symlink((path + ".nowhere").c_str(), path.c_str()); }

TEST_F(StagingStepTest, TempPathPassesOverAnythingThatExists) {
    struct Case {
        const char* name;
        Occupant occupy;
        bool holdsContent;
    } cases[] = {
        {"regular file", regularFile, true},
        {"file without read permission", unreadableFile, true},
        {"directory", directory, false},
        {"FIFO", fifo, false},
        {"symlink to a file", symlinkToFile, false},
        {"dangling symlink", danglingSymlink, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = dir.file(c.name);
        kvtest::makeDir(in);
        const std::time_t now = std::time(nullptr);
        for (unsigned underscores = 0; underscores < 2; ++underscores) {
            for (const std::string& taken : candidates(in, now, underscores, "1.trc")) {
                c.occupy(taken);
            }
        }
        const std::vector<std::string> before = kvtest::listDir(in);

        const std::string path = makeTempPath(in, "1.trc", 0);
        EXPECT_EQ(candidates(in, now, 2, "1.trc").count(path), 1u) << path;
        // An unchanged listing shows that the call neither created nor removed anything in the
        // directory.
        EXPECT_EQ(kvtest::listDir(in), before);
        if (c.holdsContent) {
            const std::string first = tempPath(in, now, 0, "1.trc");
            // unreadableFile left mode 0, so read permission is given back before the contents are
            // read.
            chmod(first.c_str(), 0600);
            EXPECT_EQ(kvtest::readFile(first), "keep me") << "an existing file was touched";
        }
    }
}

TEST_F(StagingStepTest, TempPathIsFalseWhenTheNameDoesNotFit) {
    const std::time_t now = std::time(nullptr);
    // Length of the zero-underscore name plus one byte for its NUL; the case with one more byte
    // has exactly room for a single '_'.
    const int exactSize = static_cast<int>(tempPath(dir.path(), now, 0, ".csv").size()) + 1;
    const std::string longDir = "/" + std::string(1100, 'd');
    struct Case {
        const char* name;
        std::string in;
        int size;
        bool firstNameTaken;
        bool fits;
    } cases[] = {
        {"room for the name and its NUL", dir.path(), exactSize, false, true},
        {"one byte short", dir.path(), exactSize - 1, false, false},
        {"taken, and no room for an underscore", dir.path(), exactSize, true, false},
        {"taken, and room for one underscore", dir.path(), exactSize + 1, true, true},
        {"directory longer than the buffer", longDir, KVLNSCAN_PATH_SIZE, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The occupied files stay in the directory, so every case after the first one that sets
        // this flag also finds those names taken.
        if (c.firstNameTaken) {
            for (const std::string& taken : candidates(dir.path(), now, 0, ".csv")) {
                regularFile(taken);
            }
        }
        char path[KVLNSCAN_PATH_SIZE + 1] = {};
        EXPECT_EQ(_MakeTempPath(path, c.size, c.in.c_str(), ".csv", 0), c.fits);
        EXPECT_LT(std::strlen(path), static_cast<std::size_t>(c.size));
    }
}

// Renders a trace file with one default record per text; only each record's text is set.
std::string traceWithTexts(const std::vector<std::string>& texts) {
    kvtrace::TraceFile file;
    for (const std::string& text : texts) {
        kvtrace::Record record;
        record.text = text;
        file.records.push_back(record);
    }
    return kvtrace::renderFile(file);
}

TEST_F(StagingStepTest, CopyTrcCopiesAReadableRegularFile) {
    const std::string bytes = traceWithTexts({"a", "b"});
    kvtest::writeFile(dir.file("source.trc"), bytes);
    _MainProcCopyTrc(dir.file("source.trc").c_str(), dir.file("copy.trc").c_str(), kTemporaryLabel);
    EXPECT_EQ(kvtest::readFile(dir.file("copy.trc")), bytes);
}

TEST_F(StagingStepTest, CopyTrcPassesOverASourceThatIsNoRegularFile) {
    kvtest::makeDir(dir.file("directory.trc"));
    for (const char* source : {"missing.trc", "directory.trc"}) {
        SCOPED_TRACE(source);
        // A missing source and a directory are both passed over: nothing is thrown and no target
        // is created.
        EXPECT_NO_THROW(_MainProcCopyTrc(dir.file(source).c_str(), dir.file("copy.trc").c_str(), kTemporaryLabel));
        EXPECT_FALSE(kvtest::exists(dir.file("copy.trc")));
    }
}

TEST_F(StagingStepTest, CopyTrcPassesOverAnUnreadableSource) {
    kvtest::writeFile(dir.file("locked.trc"), traceWithTexts({"a"}));
    chmod(dir.file("locked.trc").c_str(), 0);
    // Mode 0 stops a read only for a process that cannot override permissions, so the step runs
    // through runUnprivileged.
    kvtest::runUnprivileged(dir, [&] {
        EXPECT_NO_THROW(
            _MainProcCopyTrc(dir.file("locked.trc").c_str(), dir.file("copy.trc").c_str(), kTemporaryLabel));
        EXPECT_FALSE(kvtest::exists(dir.file("copy.trc")));
    });
}

TEST_F(StagingStepTest, CopyTrcFailuresNameTheFileThatFailed) {
    const std::string source = dir.file("source.trc");
    kvtest::writeFile(source, traceWithTexts({"a"}));
    kvtest::makeDir(dir.file("directory.trc"));
    struct Case {
        const char* name;
        std::string source;
        std::string target;
        const char* label;
        int type;
        const char* message;
    } cases[] = {
        {"target is a directory", source, dir.file("directory.trc"), kTemporaryLabel, Err::FILE_OPEN,
         "open error. [temporary file]"},
        {"target in a missing directory", source, dir.file("missing/copy.trc"), "copy label", Err::FILE_OPEN,
         "open error. [copy label]"},
        {"empty source", "", dir.file("copy.trc"), kTemporaryLabel, Err::PROC_ARGUMENT, "access error. [history]"},
    };
    // The label appears only in failures on the target; an empty source is a PROC_ARGUMENT error
    // naming "history" whatever label is given.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            _MainProcCopyTrc(c.source.c_str(), c.target.c_str(), c.label);
            // Reached only when the call returned normally.
            ADD_FAILURE() << "_MainProcCopyTrc did not throw";
        } catch (Err& e) {
            EXPECT_EQ(e.getType(), c.type);
            EXPECT_STREQ(e.getMessage(), c.message);
        }
    }
}

// Column 10 of every line of the work CSV; an empty line gives "".
std::vector<std::string> csvTexts(const std::string& path) {
    std::vector<std::string> texts;
    // Skips nine commas and drops the first and last characters of the rest, e.g. a tenth field
    // "a" in quotes gives a; a line with fewer than nine commas is returned whole, so an empty
    // line gives "".
    for (const std::string& line : kvtest::lines(kvtest::readFile(path))) {
        std::size_t at = 0;
        for (int comma = 0; comma < 9 && at != std::string::npos; ++comma) {
            at = line.find(',', at + 1);
        }
        texts.push_back(at == std::string::npos ? line : line.substr(at + 1, line.size() - at - 2));
    }
    return texts;
}

const char kNoException[] = "<no exception>";

struct Caught {
    int type;
    std::string message;
};

// A normal return gives type -1 and kNoException, so one comparison covers success and failure
// alike.
Caught runStep(void (*step)()) {
    try {
        step();
    } catch (Err& e) {
        return {e.getType(), e.getMessage()};
    }
    return {-1, kNoException};
}

TEST_F(StagingStepTest, MakeCsvConvertsTheFileNamedByTheOperator) {
    kvtest::writeFile(dir.file("records.trc"), traceWithTexts({"a", "b"}));
    kvtrace::Record other;
    other.kind = 1;
    other.text = "other kind";
    // A default header and one record of kind 1; its expected output holds only the opening line,
    // so a record of another kind is not written to the CSV.
    kvtest::writeFile(dir.file("empty.trc"), kvtrace::renderFile({{}, {other}, ""}));
    struct Case {
        const char* input;
        std::vector<std::string> texts;
    } cases[] = {{"records.trc", {"", "a", "b"}}, {"empty.trc", {""}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        std::string input = dir.file(c.input);
        giveOption(OPTION_I, input);
        setPath(workCsvFile, dir.file("work.csv"));
        EXPECT_EQ(runStep(_MainProcMakeCSV).message, kNoException);
        EXPECT_EQ(csvTexts(dir.file("work.csv")), c.texts);
        // After a successful conversion the work CSV keeps the name it was given.
        EXPECT_STREQ(workCsvFile, dir.file("work.csv").c_str());
    }
}

TEST_F(StagingStepTest, MakeCsvReportsAMissingOperatorFile) {
    std::string input = dir.file("missing.trc");
    giveOption(OPTION_I, input);
    setPath(workCsvFile, dir.file("work.csv"));
    try {
        _MainProcMakeCSV();
        ADD_FAILURE() << "_MainProcMakeCSV did not throw";
    } catch (Err& e) {
        EXPECT_EQ(e.getType(), Err::FILE_OPEN);
        // A missing operator file is reported with errno 0, the path as detail, and the path in
        // the message.
        EXPECT_EQ(e.getErrno(), 0);
        EXPECT_EQ(std::string(e.getDetail()), input);
        EXPECT_EQ(std::string(e.getMessage()), "open error. [" + input + "]");
    }
    // No work CSV is left behind when the input is missing.
    EXPECT_FALSE(kvtest::exists(dir.file("work.csv")));
}

TEST_F(StagingStepTest, MakeCsvLeavesAReadyCsvAlone) {
    std::string ready = dir.file("ready.csv");
    // With OPTION_T given, the step converts nothing, even though copy #2 holds records, and no
    // work CSV appears.
    giveOption(OPTION_T, ready);
    kvtest::writeFile(dir.file("copy2.trc"), traceWithTexts({"a"}));
    setPath(copyTrcFile2, dir.file("copy2.trc"));
    setPath(workCsvFile, dir.file("work.csv"));
    EXPECT_EQ(runStep(_MainProcMakeCSV).message, kNoException);
    EXPECT_FALSE(kvtest::exists(dir.file("work.csv")));
}

enum class Copy { Missing, NoTextRecords, WithRecords };

// Writes one staged copy as a case asks for it and names it in its buffer.
void stageCopy(Copy content, const std::vector<std::string>& texts, const std::string& path, char* buffer) {
    // A Missing copy writes no file but still puts its name in the buffer, so the step meets a
    // name without a file.
    if (content != Copy::Missing) {
        kvtest::writeFile(path, traceWithTexts(content == Copy::WithRecords ? texts : std::vector<std::string>{}));
    }
    setPath(buffer, path);
}

TEST_F(StagingStepTest, MakeCsvConvertsCopyTwoThenCopyOne) {
    const char* const noData = "no such data.";
    struct Case {
        const char* name;
        Copy copy2;
        Copy copy1;
        const char* error;
        // Lines of the work CSV on disk, by column 10; none: no work CSV was
        // made, and then its name must be forgotten too.
        std::vector<std::string> texts;
    } cases[] = {
        {"both with records", Copy::WithRecords, Copy::WithRecords, nullptr, {"", "two-a", "two-b", "", "one-a"}},
        {"only #2", Copy::WithRecords, Copy::Missing, nullptr, {"", "two-a", "two-b"}},
        {"only #1", Copy::Missing, Copy::WithRecords, nullptr, {"", "one-a"}},
        {"#2 without records starts afresh", Copy::NoTextRecords, Copy::WithRecords, nullptr, {"", "one-a"}},
        {"#1 without records still appends",
         Copy::WithRecords,
         Copy::NoTextRecords,
         nullptr,
         {"", "two-a", "two-b", ""}},
        {"neither", Copy::Missing, Copy::Missing, noData, {}},
        {"both without records", Copy::NoTextRecords, Copy::NoTextRecords, noData, {""}},
        {"only #1, without records", Copy::Missing, Copy::NoTextRecords, noData, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh directory per case, so files staged by one case cannot be seen by the next.
        kvtest::TempDir run;
        const std::string copy1 = run.file("copy1.trc");
        const std::string copy2 = run.file("copy2.trc");
        const std::string csv = run.file("work.csv");
        // Copy #1 holds one text and copy #2 two; the expected lines show copy #2 converted first
        // and copy #1 appended after it, each starting with a line that reads "".
        stageCopy(c.copy1, {"one-a"}, copy1, copyTrcFile1);
        stageCopy(c.copy2, {"two-a", "two-b"}, copy2, copyTrcFile2);
        setPath(workCsvFile, csv);

        const Caught caught = runStep(_MainProcMakeCSV);
        EXPECT_EQ(caught.message, c.error == nullptr ? kNoException : c.error);
        // Finding no data is thrown as a DEFAULT error with "no such data.".
        EXPECT_EQ(caught.type, c.error == nullptr ? -1 : Err::DEFAULT);
        // The step clears the buffer of a copy that did not exist, and keeps the name of one that
        // did.
        EXPECT_STREQ(copyTrcFile1, c.copy1 == Copy::Missing ? "" : copy1.c_str());
        EXPECT_STREQ(copyTrcFile2, c.copy2 == Copy::Missing ? "" : copy2.c_str());
        // A work CSV that was made keeps its name, so that the clean-up finds it.
        EXPECT_STREQ(workCsvFile, c.texts.empty() ? "" : csv.c_str());
        EXPECT_EQ(kvtest::exists(csv), !c.texts.empty());
        if (!c.texts.empty()) {
            EXPECT_EQ(csvTexts(csv), c.texts);
        }
    }
}

TEST_F(StagingStepTest, MakeCsvPassesConversionFailuresOn) {
    kvtrace::TraceFile other;
    other.header.componentName = "KvOther";
    // A header with another component name is rejected as FILE_TYPE with "invalid history.", and
    // the step passes that error on as it is.
    kvtest::writeFile(dir.file("copy2.trc"), kvtrace::renderFile(other));
    setPath(copyTrcFile2, dir.file("copy2.trc"));
    setPath(copyTrcFile1, dir.file("copy1.trc"));
    setPath(workCsvFile, dir.file("work.csv"));
    const Caught caught = runStep(_MainProcMakeCSV);
    EXPECT_EQ(caught.type, Err::FILE_TYPE);
    EXPECT_EQ(caught.message, "invalid history.");
}

}  // namespace
