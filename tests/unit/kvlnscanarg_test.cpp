/*
 * Exercises the command-line check `_ChkArgument` and the option-row lookup `_GetOptionIndex`
 * against a scratch directory. `SetUp` fills that directory with a regular trace file, a CSV file,
 * a directory, a FIFO, an unreadable file, and an output file reachable under two other names.
 * `check` rebuilds the global `options` table and a writable argv before each call, so every case
 * starts from nothing given. One table-driven test covers the acceptance rules; the others look at
 * what the check leaves behind: values trimmed inside argv, one row filled per option, and
 * `cmdDir`.
 */
#include "kvlnscan.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "kvtestsupport.h"

namespace {

using kvtest::writeFile;

// The next search starts just past the inserted text, so a replacement that itself contains `from`
// is not expanded again; e.g. "{cmd} x" with "{cmd}" replaced by "/t/kvlnscan" resumes searching
// at offset 11.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The command's directory is a scratch directory holding the files that the
// -i, -t and -o values of the cases name. In the cases, "{cmd}" stands for the
// command in that directory and "{tmp}" for the directory itself.
class ArgumentCheckTest : public ::testing::Test {
protected:
    // Each `ASSERT` here returns from `SetUp` on failure, and the test body is then skipped rather
    // than run against a half-built directory.
    void SetUp() override {
        writeFile(path("in.trc"), "trace");
        writeFile(path("work.csv"), "csv");
        kvtest::makeDir(path("dir"));
        // Target of the "-i FIFO" and "-t FIFO" cases.
        ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
        writeFile(path("secret.trc"), "trace");
        // Mode 0200 leaves the owner write access only, so the file is unreadable to any user but
        // root.
        ASSERT_EQ(chmod(path("secret.trc").c_str(), 0200), 0);
        // An existing output file and other names for it.
        writeFile(path("hist.txt"), "earlier history");
        // `hard.csv` is a second directory entry for the same inode as `hist.txt`, so it is the
        // output file under a different name and extension.
        ASSERT_EQ(link(path("hist.txt").c_str(), path("hard.csv").c_str()), 0);
        // `soft.trc` resolves to `hist.txt`; the check has to follow the link to see that the
        // input is the output.
        ASSERT_EQ(symlink(path("hist.txt").c_str(), path("soft.trc").c_str()), 0);
        kvtest::makeDir(path("other"));
        // Same base name as the output but another inode, which must be accepted.
        writeFile(path("other/hist.txt"), "another history");
    }

    // Absolute path of a name inside the scratch directory.
    std::string path(const std::string& name) const { return dir_.file(name); }

    // Runs the check on an argv built from writable copies, as a process gets
    // it; the copies stay alive so that the option values can be inspected.
    bool check(const std::vector<std::string>& arguments) {
        // The `options` table lives outside the fixture and `_ChkArgument` writes into it, so
        // every row is cleared before each call.
        for (_OPTIONS& row : options) {
            row.specified = false;
            row.value = nullptr;
        }
        // Clearing the storage invalidates the old argv pointers, which is why `argv_` is rebuilt
        // from scratch below.
        storage_.clear();
        argv_.clear();
        for (const std::string& argument : arguments) {
            // The "{cmd}" expansion already contains the directory path, so the order of the two
            // replacements does not change the result.
            const std::string expanded =
                replaceAll(replaceAll(argument, "{cmd}", path("kvlnscan")), "{tmp}", dir_.path());
            // A `vector<char>` with its own terminating NUL gives a writable C string, which the
            // check needs since it trims values in place.
            storage_.emplace_back(expanded.begin(), expanded.end());
            storage_.back().push_back('\0');
        }
        // Pointers are taken only after every string is complete, so none is taken before a later
        // `push_back` could move its buffer.
        for (std::vector<char>& argument : storage_) {
            argv_.push_back(argument.data());
        }
        // A process's argv ends with a null pointer at `argv[argc]`; it is not counted in `argc`.
        argv_.push_back(nullptr);
        return _ChkArgument(static_cast<int>(arguments.size()), argv_.data());
    }

    // The directory is made reachable by every user, which the case run as nobody relies on.
    kvtest::TempDir dir_{kvtest::Reach::Everyone};
    // Owns the argv strings; they outlive `check` so tests can compare option values with `argv_`
    // pointers.
    std::vector<std::vector<char>> storage_;
    std::vector<char*> argv_;
};

// Each case runs through `check` and is compared with its expected verdict; the rule text labels
// any failure.
TEST_F(ArgumentCheckTest, EveryRuleOfTheCommandLine) {
    // The limit on -o is 1023 bytes: `o1023` is accepted, `o1024` refused.
    const std::string o1023(1023, 'o');
    const std::string o1024(1024, 'o');
    // "{tmp}/" plus 1024 characters, so the -i path is longer than 1023 bytes even before the
    // directory is expanded.
    const std::string i1024 = "{tmp}/" + std::string(1024, 'i');
    // 1 + 1021 + 1 = 1023 bytes up to and including the last slash.
    const std::string dir1023 = "/" + std::string(1021, 'd') + "/kvlnscan";  // directory part 1023
    // 1 + 1022 + 1 = 1024 bytes, one past the limit.
    const std::string dir1024 = "/" + std::string(1022, 'd') + "/kvlnscan";  // directory part 1024
    // Marks the single case that must run as an unprivileged user.
    const std::string kUnreadableRule = "-i unreadable";
    // The three required options with the given output name, then more.
    const auto withOutput = [](const std::string& output, std::vector<std::string> more = {}) {
        // Short values, because these cases vary only the output name or the extra options.
        std::vector<std::string> argv = {"{cmd}", "-a", "1", "-h", "w", "-o", output};
        argv.insert(argv.end(), more.begin(), more.end());
        return argv;
    };
    struct Case {
        std::string rule;
        std::vector<std::string> argv;
        // Whether `_ChkArgument` must return true.
        bool accepted;
    };
    const std::vector<Case> cases = {
        // Sequence.
        {"required three", {"{cmd}", "-a", "192.0.2.10", "-h", "web01", "-o", "out.txt"}, true},
        {"any order", {"{cmd}", "-o", "out.txt", "-h", "web01", "-a", "192.0.2.10"}, true},
        {"no arguments", {"{cmd}"}, false},
        {"first is no option", {"{cmd}", "out.txt", "-a", "192.0.2.10", "-h", "web01", "-o", "x"}, false},
        {"unknown option", {"{cmd}", "-x", "1", "-a", "192.0.2.10", "-h", "web01", "-o", "out.txt"}, false},
        {"names are case-sensitive", {"{cmd}", "-a", "192.0.2.10", "-H", "web01", "-o", "out.txt"}, false},
        {"duplicate", {"{cmd}", "-a", "192.0.2.10", "-a", "192.0.2.11", "-h", "web01", "-o", "out.txt"}, false},
        {"duplicate flag", {"{cmd}", "-d", "-a", "192.0.2.10", "-h", "web01", "-o", "out.txt", "-d"}, false},
        {"missing value at the end", {"{cmd}", "-a", "192.0.2.10", "-h", "web01", "-o"}, false},
        {"value begins with -", {"{cmd}", "-a", "192.0.2.10", "-h", "-web01", "-o", "out.txt"}, false},
        {"extra after a value", {"{cmd}", "-a", "192.0.2.10", "extra", "-h", "web01", "-o", "out.txt"}, false},
        {"extra after a flag", {"{cmd}", "-d", "extra", "-a", "192.0.2.10", "-h", "web01", "-o", "out.txt"}, false},
        {"flag first", {"{cmd}", "-d", "-a", "192.0.2.10", "-h", "web01", "-o", "out.txt"}, true},
        {"flag last", {"{cmd}", "-a", "192.0.2.10", "-h", "web01", "-o", "out.txt", "-d"}, true},
        // Values.
        {"empty value", {"{cmd}", "-a", "192.0.2.10", "-h", "", "-o", "out.txt"}, false},
        {"blanks-only value", {"{cmd}", "-a", "192.0.2.10", "-h", " \t ", "-o", "out.txt"}, false},
        {"surrounding blanks", {"{cmd}", "-a", " 192.0.2.10\t", "-h", " web01 ", "-o", " out.txt "}, true},
        {"any text as address", {"{cmd}", "-a", "not-an-address", "-h", "web-01", "-o", "out.txt"}, true},
        // Combinations.
        {"-v alone", {"{cmd}", "-v"}, true},
        {"-v -d", {"{cmd}", "-v", "-d"}, false},
        {"-d alone", {"{cmd}", "-d"}, false},
        {"-m alone", {"{cmd}", "-m", "standard"}, false},
        {"-a -h -v without -o", {"{cmd}", "-a", "192.0.2.10", "-h", "web01", "-v"}, false},
        {"required with -v", {"{cmd}", "-a", "192.0.2.10", "-h", "web01", "-o", "out.txt", "-v"}, true},
        {"required with -m -d",
         {"{cmd}", "-a", "192.0.2.10", "-h", "web01", "-o", "out.txt", "-m", "standard", "-d"},
         true},
        {"-i with -t", withOutput("out.txt", {"-i", "{tmp}/in.trc", "-t", "{tmp}/work.csv"}), false},
        // Output name.
        {"-o with a directory", withOutput("out/hist.txt"), false},
        {"-o trace file 1", withOutput("KvPinger#1.trc"), false},
        {"-o trace file 2", withOutput("KvPinger#2.trc"), false},
        {"-o trace name in other case", withOutput("kvpinger#2.trc"), true},
        {"-o own prefix", withOutput("kvlnscan_hist.txt"), false},
        {"-o own prefix alone", withOutput("kvlnscan"), false},
        {"-o own prefix after trimming", withOutput(" kvlnscan.ini"), false},
        {"-o shorter than the prefix", withOutput("kvlnsca"), true},
        {"-o prefix in other case", withOutput("Kvlnscan.txt"), true},
        {"-o of 1023 bytes", withOutput(o1023), true},
        {"-o of 1024 bytes", withOutput(o1024), false},
        // Input files.
        {"-i regular file", withOutput("out.txt", {"-i", "{tmp}/in.trc"}), true},
        {"-t regular file", withOutput("out.txt", {"-t", "{tmp}/work.csv"}), true},
        {"-i directory", withOutput("out.txt", {"-i", "{tmp}/dir"}), false},
        {"-t directory", withOutput("out.txt", {"-t", "{tmp}/dir"}), false},
        {"-i missing", withOutput("out.txt", {"-i", "{tmp}/none.trc"}), false},
        {"-t missing", withOutput("out.txt", {"-t", "{tmp}/none.csv"}), false},
        {"-i FIFO", withOutput("out.txt", {"-i", "{tmp}/fifo"}), false},
        {"-t FIFO", withOutput("out.txt", {"-t", "{tmp}/fifo"}), false},
        {"-i of 1024 bytes", withOutput("out.txt", {"-i", i1024}), false},
        // The output file is truncated first, so it may not be the input.
        {"-i is the output", withOutput("hist.txt", {"-i", "{tmp}/hist.txt"}), false},
        {"-t is the output", withOutput("hist.txt", {"-t", "{tmp}/./hist.txt"}), false},
        {"-i links to the output", withOutput("hist.txt", {"-i", "{tmp}/soft.trc"}), false},
        {"-t is a hard link", withOutput("hist.txt", {"-t", "{tmp}/hard.csv"}), false},
        {"-i has the output's name elsewhere", withOutput("hist.txt", {"-i", "{tmp}/other/hist.txt"}), true},
        {"-i with an output still to come", withOutput("new.txt", {"-i", "{tmp}/hist.txt"}), true},
        // The command's own path.
        {"directory part of 1023 bytes", {dir1023, "-a", "1", "-h", "w", "-o", "out.txt"}, true},
        {"directory part of 1024 bytes", {dir1024, "-a", "1", "-h", "w", "-o", "out.txt"}, false},
        // Root reads every file: as root, this one is checked as the user
        // nobody; it comes last, since that may skip the test.
        {kUnreadableRule, withOutput("out.txt", {"-i", "{tmp}/secret.trc"}), false},
    };
    // A FIFO at -i or -t must be refused at once, not waited on; should the
    // probe block, the alarm ends the program so that the run fails.
    alarm(30);
    // The cases share one fixture; `check` resets the option rows, but the files from `SetUp` are
    // the same for all of them.
    for (const Case& c : cases) {
        const auto expectVerdict = [&] { EXPECT_EQ(check(c.argv), c.accepted) << c.rule; };
        // Only the unreadable-file case drops privileges, since root can read a 0200 file.
        if (c.rule == kUnreadableRule) {
            kvtest::runUnprivileged(dir_, expectVerdict);
        } else {
            expectVerdict();
        }
    }
    // Cancels the pending alarm once no probe has blocked.
    alarm(0);
}

// After the check, a value without blanks is expected at the start of its argv buffer.
TEST_F(ArgumentCheckTest, ValuesAreTrimmedInPlaceInArgv) {
    ASSERT_TRUE(check({"{cmd}", "-h", " web01 ", "-a", "\t192.0.2.10", "-o", "out.txt ", "-d"}));
    EXPECT_STREQ(options[OPTION_H].value, "web01");
    // Pointer equality: " web01 " was shifted inside its own buffer instead of the value pointer
    // being advanced past the blank.
    EXPECT_EQ(options[OPTION_H].value, argv_[2]);
    EXPECT_STREQ(options[OPTION_A].value, "192.0.2.10");
    EXPECT_STREQ(options[OPTION_O].value, "out.txt");
    // One entry per row in the table's row order; only -h, -a, -o and -d are given.
    const bool specified[OPTION_COUNT] = {true, true, true, false, false, false, true, false};
    for (int row = 0; row < OPTION_COUNT; ++row) {
        EXPECT_EQ(options[row].specified, specified[row]) << options[row].name;
    }
    // An option not given keeps the null value set by `check`.
    EXPECT_EQ(options[OPTION_I].value, nullptr);
    // A flag is marked specified but never gets a value.
    EXPECT_EQ(options[OPTION_D].value, nullptr);
}

// The later steps read the options by row: each option given must fill its
// own row, with its value or, for a flag, with none, and no other row.
TEST_F(ArgumentCheckTest, EachOptionFillsItsOwnRow) {
    // Each entry names an option's row, its argv words and the value its row must end up holding.
    const struct {
        OptionRow row;
        std::vector<std::string> given;
        std::string value;  // "" for a flag
    } cases[] = {
        {OPTION_A, {"-a", "192.0.2.10"}, "192.0.2.10"},
        {OPTION_H, {"-h", "web01"}, "web01"},
        {OPTION_O, {"-o", "out.txt"}, "out.txt"},
        {OPTION_I, {"-i", "{tmp}/in.trc"}, path("in.trc")},
        {OPTION_T, {"-t", "{tmp}/work.csv"}, path("work.csv")},
        {OPTION_M, {"-m", "wide"}, "wide"},
        {OPTION_D, {"-d"}, ""},
        {OPTION_V, {"-v"}, ""},
    };
    // `-v` is tried alone, since "-v alone" is accepted; every other option is tried together with
    // -a -h -o.
    for (const auto& c : cases) {
        // The option alone, or with -a -h -o (as given in the first three cases).
        std::vector<std::string> argv = {"{cmd}"};
        for (const auto& other : cases) {
            // For -a, -h and -o the first test is already true, so their words are inserted once
            // and never duplicated.
            if (&other == &c || (other.row <= OPTION_O && c.row != OPTION_V)) {
                argv.insert(argv.end(), other.given.begin(), other.given.end());
            }
        }
        ASSERT_TRUE(check(argv)) << c.given[0];
        // `_GetOptionIndex` maps an option name to the row it fills.
        EXPECT_EQ(_GetOptionIndex(c.given[0].c_str()), c.row);
        for (int row = 0; row < OPTION_COUNT; ++row) {
            // The expected `specified` state mirrors the selection that built argv.
            const bool given = row == c.row || (row <= OPTION_O && c.row != OPTION_V);
            EXPECT_EQ(options[row].specified, given) << c.given[0] << " row " << row;
        }
        const char* value = options[c.row].value;
        EXPECT_EQ(value == nullptr ? "" : std::string(value), c.value) << c.given[0];
        // A null value must stand for exactly the flags, so a flag may not hold even an empty
        // string.
        EXPECT_EQ(value == nullptr, c.value.empty()) << c.given[0];
    }
    // Only the exact lowercase single-letter names map to a row; a case variant, a lone dash, an
    // empty word, a longer name or a double dash all give -1.
    for (const char* other : {"-A", "-", "a", "", "-aa", "--a"}) {
        EXPECT_EQ(_GetOptionIndex(other), -1) << other;
    }
}

// `cmdDir` keeps the trailing slash and is empty when argv[0] contains no slash.
TEST_F(ArgumentCheckTest, CommandDirectoryIsTheDirectoryPartOfArgv0) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/kvlnscan", "/"},           {"kvlnscan", ""}, {"/opt/x/kvlnscan", "/opt/x/"}, {"./kvlnscan", "./"},
        {"{cmd}", dir_.path() + "/"},
    };
    for (const auto& [command, directory] : cases) {
        // "-v" alone is accepted, so only argv[0] varies between the cases.
        ASSERT_TRUE(check({command, "-v"})) << command;
        EXPECT_EQ(std::string(cmdDir), directory) << command;
    }
}

}  // namespace
