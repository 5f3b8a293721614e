/*
 * Helpers of ReportCommandTest run the built tools as child processes in the fixture's scratch
 * directory, with that directory as working directory, so relative names in arguments resolve
 * there. put writes input files. generateTraces runs kvtracegen and then copies the test build of
 * kvlnscan in beside the traces. scanHost runs that copy to write a history file, and report runs
 * kvlnreport on such files. generateTraces must therefore come before scanHistory or scanHost.
 */
#include "report_fixture.h"

#include <sys/stat.h>

std::string ReportCommandTest::put(const std::string& name, const std::string& bytes) const {
    kvtest::writeFile(dir_.file(name), bytes);
    // Returns the bare name rather than a full path, so it can be passed straight to a run in the
    // same directory.
    return name;
}

kvtest::RunResult ReportCommandTest::report(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv{KVLNREPORT_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return kvtest::run(argv, dir_.path());
}

std::string reportHeader(const std::string& from, const std::string& to) {
    const std::string line = "from [" + from + "] to [" + to + "] vm (kvlnscan Ver 1.0 S)";
    return line + "\n" + std::string(line.size(), '-') + "\n";
}

void ReportCommandTest::generateHistory(const std::vector<std::string>& arguments) const {
    std::vector<std::string> history{"--history"};
    history.insert(history.end(), arguments.begin(), arguments.end());
    generateTraces(history);
}

void ReportCommandTest::generateTraces(const std::vector<std::string>& arguments) const {
    if (!has("trc")) {
        kvtest::makeDir(dir_.file("trc"));
    }
    std::vector<std::string> argv{KVTRACEGEN_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const kvtest::RunResult made = kvtest::run(argv, dir_.path());
    // An ASSERT in a void helper returns only from this helper, not from the calling test.
    ASSERT_EQ(made.status, 0) << made.err;
    put("kvlnscan", kvtest::readFile(KVLNSCAN_TEST_BINARY));
    // scanHost executes this copy, so it needs the execute bits.
    ASSERT_EQ(chmod(dir_.file("kvlnscan").c_str(), 0755), 0);
}

void ReportCommandTest::scanHistory(const std::string& output, const std::vector<std::string>& extra) const {
    scanHost("192.0.2.10", "web01", output, extra);
}

void ReportCommandTest::scanHost(const std::string& address, const std::string& name, const std::string& output,
                                 const std::vector<std::string>& extra) const {
    std::vector<std::string> argv{dir_.file("kvlnscan"), "-a", address, "-h", name, "-o", output};
    argv.insert(argv.end(), extra.begin(), extra.end());
    const kvtest::RunResult scan = kvtest::run(argv, dir_.path());
    ASSERT_EQ(scan.status, 0) << scan.out;
}

std::vector<std::string> linesAfter(const std::string& text, const std::string& prefix) {
    std::vector<std::string> rests;
    for (const std::string& line : kvtest::lines(text)) {
        // rfind with position 0 matches only at the start, so this is a prefix test; "a.txt: x"
        // with prefix "a.txt: " yields "x".
        if (line.rfind(prefix, 0) == 0) {
            rests.push_back(line.substr(prefix.size()));
        }
    }
    return rests;
}
