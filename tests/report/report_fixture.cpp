#include "report_fixture.h"

std::string ReportCommandTest::put(const std::string& name, const std::string& bytes) const {
    kvtest::writeFile(dir_.file(name), bytes);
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

std::vector<std::string> linesAfter(const std::string& text, const std::string& prefix) {
    std::vector<std::string> rests;
    for (const std::string& line : kvtest::lines(text)) {
        if (line.rfind(prefix, 0) == 0) {
            rests.push_back(line.substr(prefix.size()));
        }
    }
    return rests;
}
