/*
 * Turns kvlnreport's arguments into a CommandLine and throws UsageError for any argument it cannot
 * take. parseCommandLine walks the arguments once: operands become inputs, takeValue reads each
 * option's value, single-valued options go through setOnce, and the period and target options are
 * parsed as they are met. After all arguments are read, checkConsistency checks the options
 * against each other; --help and --version return before it.
 */
#include "kvlnrptargs.h"

#include "kvlnrpttarget.h"

namespace kvreport {

// Printed to standard output for --help and to the error stream after any usage error.
const char kUsage[] =
    "usage: kvlnreport [--html FILE] [--json FILE] [--csv FILE] [--tz ZONE]\n"
    "                  [--from TIME | --last LENGTH] [--to TIME] [--target PERCENT]\n"
    "                  [--host WHAT]... [--assume up|unknown] OUTPUTFILE... | --trace FILE... | --live\n"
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
    "      --from TIME   report from TIME on: \"YYYY/MM/DD hh:mm\", seconds and\n"
    "                    milliseconds optional (\"YYYY/MM/DD hh:mm:ss:mmm\")\n"
    "      --to TIME     report up to TIME\n"
    "      --last LENGTH report the LENGTH (90m, 24h, 7d) up to --to, or up to\n"
    "                    where the histories end\n"
    "      --target PERCENT\n"
    "                    judge each host by an availability target, e.g. 99.9;\n"
    "                    exit status 3 when a host missed it\n"
    "  -h, --help        show this help\n"
    "      --version     show the version\n";

namespace {

// "--html=FILE" and "--html FILE" alike.
bool takeValue(const std::vector<std::string>& arguments, std::size_t& i, const std::string& option,
               std::string& value) {
    const std::string& argument = arguments[i];
    // Comparing option + "=" as a prefix keeps "--htmlx" and the like from matching; a separate
    // value is the next argument whatever it starts with, so "--html --json" sets --html to
    // "--json".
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
    // Empty values are refused for every option, which lets setOnce take an empty string to mean
    // not given yet.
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
    // Exactly one kind of input is allowed; --trace may repeat, and --live given twice still
    // counts once.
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
    if (line.period.from && line.period.last) {
        throw UsageError("--from and --last exclude each other");
    }
    // This check runs only when both are given; --to together with --last is allowed.
    if (line.period.from && line.period.to && *line.period.to <= *line.period.from) {
        throw UsageError("--to must come after --from");
    }
}

template <typename T>
void setOnce(std::optional<T>& target, const std::string& option, const std::optional<T>& value,
             const std::string& text, const char* expected) {
    // A repeat is reported before its value is looked at, and a value that does not parse is
    // quoted in the message, as "--from: 'TEXT' is no time ...".
    if (target) {
        throw UsageError(option + " given twice");
    }
    if (!value) {
        throw UsageError(option + ": '" + text + "' is " + expected);
    }
    target = value;
}

const char kTimeExpected[] =
    "no time \"YYYY/MM/DD hh:mm\" (seconds and milliseconds optional: \"YYYY/MM/DD hh:mm:ss:mmm\")";

// The period's and the target's options; false for any other argument.
bool takePeriodOrTarget(const std::vector<std::string>& arguments, std::size_t& i, CommandLine& line) {
    PeriodRequest& period = line.period;
    std::string value;
    if (takeValue(arguments, i, "--from", value)) {
        setOnce(period.from, "--from", parsePeriodTime(value), value, kTimeExpected);
    } else if (takeValue(arguments, i, "--to", value)) {
        setOnce(period.to, "--to", parsePeriodTime(value), value, kTimeExpected);
    } else if (takeValue(arguments, i, "--last", value)) {
        setOnce(period.last, "--last", parsePeriodLength(value), value,
                "no length such as 90m, 24h or 7d (a whole number above 0 and s, m, h or d)");
        // The argument is kept as written, alongside the parsed length.
        period.lastText = value;
    } else if (takeValue(arguments, i, "--target", value)) {
        setOnce(line.target, "--target", parseTarget(value), value,
                "no percentage above 0 and at most 100 with at most 4 decimals, such as 99.9");
    } else {
        return false;
    }
    return true;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    bool optionsEnd = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // An empty argument, one not starting with '-', or anything after "--" is an input; a lone
        // "-" falls through to the unknown-option error.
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
        } else if (!takePeriodOrTarget(arguments, i, line)) {
            throw UsageError("unknown option '" + argument + "'");
        }
    }
    checkConsistency(line);
    return line;
}

}  // namespace kvreport
