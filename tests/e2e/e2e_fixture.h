// A scratch directory holding the command (named "kvlnscan") and its trace
// directory "trc", and helpers to run it and read what it left.
#ifndef E2E_FIXTURE_H
#define E2E_FIXTURE_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kvprocess.h"
#include "kvtestsupport.h"
#include "kvtracewriter.h"

namespace e2e {

extern const char kRuler[];
extern const char kFullBar[];
extern const char kUsage[];
// The typical command line: the history of web01 (192.0.2.10) into hist.txt.
extern const std::vector<std::string> kTypical;

// The console output of these lines, each ended by a line feed.
std::string console(const std::vector<std::string>& lines);
// The console line of a bar that reached the given percentage.
std::string barLine(int percent);
// The local host name, as the output header shows it.
std::string localHostName();
// The two header lines of an output file.
std::string outputHeader(const std::string& from, const std::string& to, const std::string& host);

// A text record at the given time of 2026-12-01 08:MM:SS.mmm.
kvtrace::Record record(const std::string& text, int minute, int second, int millisecond = 0);
std::string traceBytes(const std::vector<kvtrace::Record>& records);
// The arguments followed by more arguments.
std::vector<std::string> with(std::vector<std::string> arguments, const std::vector<std::string>& more);
// The words of KVLNSCAN_TEST_WRAPPER, a command that every run goes through
// (scripts/valgrind-tests puts valgrind there); none when it is not set.
std::vector<std::string> testWrapper();

class CommandTest : public ::testing::Test {
protected:
    // With Reach::Everyone the directory lies where every user may reach it
    // and holds a copy of the command, so that another user may run it
    // wherever the build tree lies; otherwise it holds a link to the command.
    explicit CommandTest(kvtest::Reach reach = kvtest::Reach::Owner);

    kvtest::RunResult run(const std::vector<std::string>& arguments);
    // Starts a run in the background that stops itself each time it passes
    // the named point (see kvlnscanstop.cpp); none when stopAt is empty.
    std::unique_ptr<kvtest::Process> start(const std::vector<std::string>& arguments, const std::string& stopAt);
    std::string path(const std::string& name) const { return dir_.file(name); }
    void writeTrace(int number, const std::vector<kvtrace::Record>& records);
    // Everything in the command's directory but the command and "trc".
    std::vector<std::string> leftovers() const;
    // The names left behind that look like work files of a run.
    std::vector<std::string> workFiles() const;
    // The bytes of a file the command wrote, which is removed, so that the
    // next run starts alike.
    std::string takeFile(const std::string& name);
    // The output of a plain run of these arguments, which must succeed;
    // the output file is taken away again.
    std::string successfulOutput(const std::vector<std::string>& arguments, const std::string& name = "hist.txt");

    kvtest::TempDir dir_;
};

}  // namespace e2e

#endif
