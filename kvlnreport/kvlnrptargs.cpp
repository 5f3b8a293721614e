#include "kvlnrptargs.h"

namespace kvreport {

const char kUsage[] =
    "usage: kvlnreport [--html FILE] [--json FILE] [--csv FILE] [--tz ZONE] [--host WHAT]...\n"
    "                  [--assume up|unknown] OUTPUTFILE... | --trace FILE... | --live\n"
    "       kvlnreport --help | --version\n"
    "Reports the availability and outages of hosts from kvlnscan output files,\n"
    "one file a host, in either output form, or from the monitor's traces.\n"
    "\n"
    "      --trace FILE  read a trace file of the monitor, every host in it;\n"
    "                    repeat it for a pair, the older (#2) first\n"
    "      --live        read the monitor's two live traces, #2 and #1\n"
    "      --host WHAT   report only the host of this address or name (exact);\n"
    "                    repeat it for more hosts\n"
    "      --assume up|unknown\n"
    "                    a host's status before its first UP or DOWN: up when\n"
    "                    the monitor polled it before, or unknown (the default)\n"
    "      --html FILE   also write the report as one self-contained HTML page\n"
    "      --json FILE   also write the figures as JSON\n"
    "      --csv FILE    also write every outage as CSV, a row each\n"
    "      --tz ZONE     the monitor's time zone, e.g. Europe/Berlin: times become\n"
    "                    instants by its rules, daylight saving included\n"
    "  -h, --help        show this help\n"
    "      --version     show the version\n";

namespace {

// "--html=FILE" and "--html FILE" alike.
bool takeValue(const std::vector<std::string>& arguments, std::size_t& i, const std::string& option,
               std::string& value) {
    const std::string& argument = arguments[i];
    if (argument.compare(0, option.size() + 1, option + "=") == 0) {
        value = argument.substr(option.size() + 1);
    } else if (argument == option) {
        if (i + 1 >= arguments.size()) {
            throw UsageError("missing value for " + option);
        }
        value = arguments[++i];
    } else {
        return false;
    }
    if (value.empty()) {
        throw UsageError("empty value for " + option);
    }
    return true;
}

void setOnce(std::string& target, const std::string& option, const std::string& value) {
    if (!target.empty()) {
        throw UsageError(option + " given twice");
    }
    target = value;
}

void checkConsistency(const CommandLine& line) {
    const int kinds = (line.inputs.empty() ? 0 : 1) + (line.traces.empty() ? 0 : 1) + (line.live ? 1 : 0);
    if (kinds == 0) {
        throw UsageError("no input given: kvlnscan output files, --trace FILE or --live");
    }
    if (kinds > 1) {
        throw UsageError("one kind of input at a time: kvlnscan output files, --trace FILE or --live");
    }
    if (!line.assume.empty() && line.assume != "up" && line.assume != "unknown") {
        throw UsageError("--assume takes up or unknown, not '" + line.assume + "'");
    }
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    bool optionsEnd = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnd || argument.empty() || argument[0] != '-') {
            line.inputs.push_back(argument);
        } else if (argument == "--") {
            optionsEnd = true;
        } else if (argument == "-h" || argument == "--help") {
            line.help = true;
            return line;
        } else if (argument == "--version") {
            line.version = true;
            return line;
        } else if (std::string value; takeValue(arguments, i, "--html", value)) {
            setOnce(line.html, "--html", value);
        } else if (takeValue(arguments, i, "--json", value)) {
            setOnce(line.json, "--json", value);
        } else if (takeValue(arguments, i, "--csv", value)) {
            setOnce(line.csv, "--csv", value);
        } else if (takeValue(arguments, i, "--tz", value)) {
            setOnce(line.tz, "--tz", value);
        } else if (takeValue(arguments, i, "--trace", value)) {
            line.traces.push_back(value);
        } else if (argument == "--live") {
            line.live = true;
        } else if (takeValue(arguments, i, "--host", value)) {
            line.hosts.push_back(value);
        } else if (takeValue(arguments, i, "--assume", value)) {
            setOnce(line.assume, "--assume", value);
        } else {
            throw UsageError("unknown option '" + argument + "'");
        }
    }
    checkConsistency(line);
    return line;
}

}  // namespace kvreport
