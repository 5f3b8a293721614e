/*
 * Shared helpers for the end-to-end tests build the expected console lines, render trace files and
 * join argument lists, and CommandTest gives each test a scratch directory that holds the command
 * and a "trc" directory for its traces. Every run goes through commandLine, which puts the words
 * of KVLNSCAN_TEST_WRAPPER before the command path, and it starts in the scratch directory, so
 * relative output names land there. start also passes a stop point through KVLNSCAN_TEST_STOP in
 * the run's environment. leftovers hides the command and "trc", so tests compare only what a run
 * created, and workFiles narrows that list to names starting with "kvlnscan".
 */
#include "e2e_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace e2e {

const char kRuler[] = "kvlnscan: progress +------------------+";
// barLine(100) builds this same text: 100 / 5 gives 20 '>' characters, then " 100%".
const char kFullBar[] = "kvlnscan: progress >>>>>>>>>>>>>>>>>>>> 100%";
const char kUsage[] = "usage: kvlnscan -a IPAddress -h HostName -o OutputFile";
const std::vector<std::string> kTypical = {"-a", "192.0.2.10", "-h", "web01", "-o", "hist.txt"};

// Every line gets its own line feed, the last one included, so an empty list gives an empty
// string.
std::string console(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

std::string barLine(int percent) {
    // There is one '>' for each full 5 percent, rounded down. For 45 that is 9 '>' then " 45%".
    // For 0 there are no '>', which leaves the two spaces seen in "progress  0%".
    return "kvlnscan: progress " + std::string(static_cast<size_t>(percent / 5), '>') + " " + std::to_string(percent) +
           "%";
}

std::string localHostName() {
    // The buffer starts zeroed and gethostname is given one byte less than its size, so the last
    // byte stays zero and the string always ends inside the buffer.
    char name[1024] = {};
    gethostname(name, sizeof(name) - 1);
    return name;
}

std::string outputHeader(const std::string& from, const std::string& to, const std::string& host) {
    std::string first = "from [" + from + "] to [" + to + "] " + host + " (kvlnscan Ver 1.0 S)";
    // The second line is a row of '-' as long as the first line, so the underline always matches
    // the header, whatever the host name.
    return first + "\n" + std::string(first.size(), '-') + "\n";
}

kvtrace::Record record(const std::string& text, int minute, int second, int millisecond) {
    // Only the text, minute, second and millisecond are set; every other timestamp field keeps the
    // value a default Record has.
    kvtrace::Record r;
    r.text = text;
    r.timestamp.minute = static_cast<std::uint16_t>(minute);
    r.timestamp.second = static_cast<std::uint16_t>(second);
    r.timestamp.millisecond = static_cast<std::uint16_t>(millisecond);
    return r;
}

std::string traceBytes(const std::vector<kvtrace::Record>& records) {
    // Only the records are set, so the file header comes from TraceFile's defaults. An empty list
    // renders just that header, which the short-header tests cut byte by byte.
    kvtrace::TraceFile file;
    file.records = records;
    return kvtrace::renderFile(file);
}

// The arguments are taken by value, so the caller's list stays as it was and the copy gets the
// extra words appended.
std::vector<std::string> with(std::vector<std::string> arguments, const std::vector<std::string>& more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

std::vector<std::string> testWrapper() {
    std::vector<std::string> words;
    const char* wrapper = std::getenv("KVLNSCAN_TEST_WRAPPER");
    // The value is split on whitespace with no quoting, so no single word can hold a space. When
    // the variable is unset, the stream reads an empty string and yields no words.
    std::istringstream in(wrapper != nullptr ? wrapper : "");
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

// A link would have another user resolve it into the build tree, which may
// lie in a folder only its owner can enter.
CommandTest::CommandTest(kvtest::Reach reach) : dir_(reach) {
    // The copy is written as plain bytes, so chmod 0755 is needed to make it executable by every
    // user. Without it the run could not start.
    if (reach == kvtest::Reach::Everyone) {
        kvtest::writeFile(path("kvlnscan"), kvtest::readFile(KVLNSCAN_TEST_BINARY));
        if (chmod(path("kvlnscan").c_str(), 0755) != 0) {
            throw std::runtime_error("cannot make the copy of the command executable");
        }
    } else if (symlink(KVLNSCAN_TEST_BINARY, path("kvlnscan").c_str()) != 0) {
        throw std::runtime_error("cannot link the command");
    }
    // writeTrace puts files under "trc", so this directory must exist before any test writes a
    // trace.
    kvtest::makeDir(path("trc"));
}

namespace {

std::vector<std::string> commandLine(const std::string& command, const std::vector<std::string>& arguments) {
    // The wrapper words come first, then the command path, then the arguments, so the wrapper runs
    // the command rather than the other way round.
    std::vector<std::string> argv = testWrapper();
    argv.push_back(command);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

}  // namespace

kvtest::RunResult CommandTest::run(const std::vector<std::string>& arguments) {
    return kvtest::run(commandLine(path("kvlnscan"), arguments), dir_.path());
}

std::unique_ptr<kvtest::Process> CommandTest::start(const std::vector<std::string>& arguments,
                                                    const std::string& stopAt) {
    std::vector<std::string> environment;
    // With an empty stopAt no variable is set, and the run goes through without stopping.
    if (!stopAt.empty()) {
        environment.push_back("KVLNSCAN_TEST_STOP=" + stopAt);
    }
    return std::make_unique<kvtest::Process>(commandLine(path("kvlnscan"), arguments), dir_.path(), environment);
}

void CommandTest::writeTrace(int number, const std::vector<kvtrace::Record>& records) {
    // For example, number 2 gives trc/KvPinger#2.trc, the name the command copies as trace #2.
    kvtest::writeFile(path("trc/KvPinger#" + std::to_string(number) + ".trc"), traceBytes(records));
}

std::vector<std::string> CommandTest::leftovers() const {
    std::vector<std::string> names;
    for (const std::string& name : kvtest::listDir(dir_.path())) {
        if (name != "kvlnscan" && name != "trc") {
            names.push_back(name);
        }
    }
    return names;
}

std::string CommandTest::takeFile(const std::string& name) {
    // The bytes are read before the file is removed, and the result of std::remove is not checked.
    std::string bytes = kvtest::readFile(path(name));
    std::remove(path(name).c_str());
    return bytes;
}

std::string CommandTest::successfulOutput(const std::vector<std::string>& arguments, const std::string& name) {
    kvtest::RunResult result = run(arguments);
    // EXPECT rather than ASSERT: a failed run is reported, but the file is still read and removed
    // so the test can go on.
    EXPECT_EQ(result.status, 0) << result.out;
    return takeFile(name);
}

std::vector<std::string> CommandTest::workFiles() const {
    std::vector<std::string> names;
    for (const std::string& name : leftovers()) {
        // rfind with a start of 0 tests for a prefix, so any name beginning with "kvlnscan"
        // counts, a lock or a settings file included.
        if (name.rfind("kvlnscan", 0) == 0) {
            names.push_back(name);
        }
    }
    return names;
}

}  // namespace e2e
