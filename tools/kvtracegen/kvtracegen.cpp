// kvtracegen: writes synthetic host-monitor trace files for tests, demos and
// benchmarks. Generation lives in the kvtracewriter library; this file only
// turns the command line into options and reports failures.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "kvfleet.h"
#include "kvhistory.h"
#include "kvtracewriter.h"
#include "kvversion.h"
#include "lnscanterm.h"

namespace {

// Printed to standard error after every usage error, and to standard output for --help.
const char kUsage[] =
    "usage: kvtracegen -o FILE [options]\n"
    "       kvtracegen -o FILE --demo\n"
    "       kvtracegen -o FILE --history [--poll-interval S] [--truth FILE] [options]\n"
    "       kvtracegen -o FILE --fleet N [--outages-per-day N] [--poll-interval S]\n"
    "                  [--truth FILE] [options]\n"
    "       kvtracegen --help | --version\n"
    "Writes a synthetic monitor trace file. The same options always give the\n"
    "same bytes.\n"
    "\n"
    "  -o, --output FILE      file to write (required)\n"
    "  -n, --records N        number of records (default 200)\n"
    "      --hosts LIST       name=address,... (default web01=192.0.2.10,\n"
    "                         web02=192.0.2.11,db01=198.51.100.20,\n"
    "                         mail01=203.0.113.25,gw01=203.0.113.1)\n"
    "      --seed N           random seed (default 1)\n"
    "      --start TIME       time of the first record, \"YYYY-MM-DD HH:MM:SS\"\n"
    "                         (default \"2026-12-01 08:00:00\")\n"
    "      --other-kinds PCT  percentage of records of a kind other than text,\n"
    "                         which readers skip (0-100, default 0)\n"
    "      --split N          write the first N records to FILE and the rest to\n"
    "                         the file named by --second; the times run on\n"
    "                         across both. The monitor keeps its older records\n"
    "                         in KvPinger#2.trc and its newer ones in\n"
    "                         KvPinger#1.trc, so a pair like its own is\n"
    "                         -o DIR/KvPinger#2.trc --split N\n"
    "                         --second DIR/KvPinger#1.trc\n"
    "      --second FILE2     the second file of --split\n"
    "      --demo             write a fixed sample of 13 records for two hosts\n"
    "                         covering every event form (only -o applies)\n"
    "      --history          write a believable history instead: per host,\n"
    "                         polls at a steady interval, outages framed by\n"
    "                         DOWN and UP, link traps around some of them and\n"
    "                         automatic recoveries (with -n, --hosts, --seed,\n"
    "                         --start, --split, --second)\n"
    "      --fleet N          write a believable fleet of N hosts (1-100000)\n"
    "                         instead: a history per host, a quarter of the\n"
    "                         hosts only answering polls, and incidents that\n"
    "                         take several hosts down together (with -n,\n"
    "                         --seed, --start, --split, --second)\n"
    "      --outages-per-day N  outages of its own a day for each host of the\n"
    "                         fleet that changes state (--fleet; default: so\n"
    "                         few that they seldom overlap)\n"
    "      --poll-interval S  seconds between polls of a host (--history,\n"
    "                         --fleet; default 60)\n"
    "      --truth FILE       write the outages put in: with --history one a\n"
    "                         line, \"host,start,end\" (end \"ongoing\" when it\n"
    "                         is still open at the last record); with --fleet\n"
    "                         as JSON, each host's outages and the incidents\n"
    "  -h, --help             show this help\n"
    "      --version          show the version\n";

// A trace or standard output that cannot be written exits with 1; a bad command line exits with 2.
constexpr int kExitWriteFailed = 1;
constexpr int kExitUsage = 2;

// Thrown by parsing and by the checks; main catches it and prints its message followed by the
// usage text.
struct UsageError {
    std::string message;
};

// Collects the whole command line. The *Given flags record which options appeared, because the
// values alone cannot tell a default from a value that was given, and checkConsistency needs that
// to reject combinations. fleetHosts 0 means no fleet.
struct CommandLine {
    kvtrace::SampleOptions sample;
    kvtrace::SampleOutput output;
    std::uint64_t pollSeconds = 60;
    std::string truthPath;
    std::uint64_t fleetHosts = 0;
    std::optional<std::uint64_t> outagesPerDay;
    bool demo = false;
    bool history = false;
    bool help = false;
    bool version = false;
    bool sampleOptionGiven = false;
    bool otherKindsGiven = false;
    bool hostsGiven = false;
    bool historyOptionGiven = false;
    bool splitGiven = false;
};

// Turns a failed parse (an empty optional) into a UsageError naming the option and its raw text;
// "--seed x" gives "invalid value for --seed: 'x'".
template <typename T>
T required(const std::optional<T>& value, const std::string& option, const std::string& text) {
    if (!value) {
        throw UsageError{"invalid value for " + option + ": '" + text + "'"};
    }
    return *value;
}

// "101" parses as a count but is rejected by the range check; 0 and 100 pass.
unsigned parsePercent(const std::string& option, const std::string& text) {
    const std::uint64_t percent = required(kvtrace::parseCount(text), option, text);
    if (percent > 100) {
        throw UsageError{option + " must be 0 to 100: '" + text + "'"};
    }
    return static_cast<unsigned>(percent);
}

// Every option that needs a value. Any other argument that reaches this check is unknown, so the
// list has to stay in step with the branches of applyValueOption.
bool takesValue(const std::string& option) {
    for (const char* known : {"-o", "--output", "-n", "--records", "--hosts", "--seed", "--start", "--other-kinds",
                              "--split", "--second", "--poll-interval", "--truth", "--fleet", "--outages-per-day"}) {
        if (option == known) {
            return true;
        }
    }
    return false;
}

// Any option other than --truth is taken as --poll-interval, so only those two may be routed here.
// The flag is set first, so even a rejected value counts as a history option.
void applyHistoryOption(CommandLine& line, const std::string& option, const std::string& value) {
    line.historyOptionGiven = true;
    if (option == "--truth") {
        line.truthPath = value;
        return;
    }
    line.pollSeconds = required(kvtrace::parseCount(value), option, value);
    // The allowed range is 1 s to 86400 s, one day.
    if (line.pollSeconds == 0 || line.pollSeconds > 86400) {
        throw UsageError{option + " must be 1 to 86400 seconds: '" + value + "'"};
    }
}

// Any option other than --outages-per-day is taken as --fleet. Its upper bound waits for
// checkFleet, because it depends on the poll interval, which may come later on the line.
void applyFleetOption(CommandLine& line, const std::string& option, const std::string& value) {
    if (option == "--outages-per-day") {
        line.outagesPerDay = required(kvtrace::parseCount(value), option, value);
        return;
    }
    line.fleetHosts = required(kvtrace::parseCount(value), option, value);
    // A fleet of 0 is refused so that fleetHosts == 0 can keep meaning that no fleet was asked
    // for.
    if (line.fleetHosts == 0 || line.fleetHosts > kvtrace::kMaxFleetHosts) {
        throw UsageError{option + " must be 1 to " + std::to_string(kvtrace::kMaxFleetHosts) + " hosts: '" + value +
                         "'"};
    }
}

// Routes one option with its value. Every option past the first three groups sets
// sampleOptionGiven, including --split and --second; -o does not, which is what lets --demo go
// together with -o alone.
void applyValueOption(CommandLine& line, const std::string& option, const std::string& value) {
    kvtrace::SampleOptions& sample = line.sample;
    if (option == "-o" || option == "--output") {
        line.output.path = value;
        return;
    }
    if (option == "--fleet" || option == "--outages-per-day") {
        applyFleetOption(line, option, value);
        return;
    }
    if (option == "--poll-interval" || option == "--truth") {
        applyHistoryOption(line, option, value);
        return;
    }
    line.sampleOptionGiven = true;
    if (option == "-n" || option == "--records") {
        sample.records = required(kvtrace::parseCount(value), option, value);
    } else if (option == "--hosts") {
        sample.hosts = required(kvtrace::parseHosts(value), option, value);
        line.hostsGiven = true;
    } else if (option == "--seed") {
        sample.seed = required(kvtrace::parseCount(value), option, value);
    } else if (option == "--start") {
        sample.start = required(kvtrace::parseTimestamp(value), option, value);
    } else if (option == "--other-kinds") {
        sample.otherKindsPercent = parsePercent(option, value);
        line.otherKindsGiven = true;
    } else if (option == "--split") {
        line.output.splitAfter = required(kvtrace::parseCount(value), option, value);
        line.splitGiven = true;
    } else if (option == "--second") {
        line.output.secondPath = value;
    }
}

// The options that only a fleet takes, and those it does not take.
void checkFleet(const CommandLine& line) {
    // The poll interval is given to maxOutagesPerDay in milliseconds, as generate does later: the
    // default 60 s becomes 60000.
    const bool fleet = line.fleetHosts != 0;
    if (line.outagesPerDay && !fleet) {
        throw UsageError{"--outages-per-day goes with --fleet"};
    }
    if (fleet && line.history) {
        throw UsageError{"--fleet does not go with --history"};
    }
    if (fleet && line.hostsGiven) {
        throw UsageError{"--hosts does not go with --fleet: the fleet names its hosts"};
    }
    const std::uint64_t most = kvtrace::maxOutagesPerDay(line.pollSeconds * 1000);
    if (line.outagesPerDay && *line.outagesPerDay > most) {
        throw UsageError{"--outages-per-day must be 0 to " + std::to_string(most) + " with a poll every " +
                         std::to_string(line.pollSeconds) + " s: '" + std::to_string(*line.outagesPerDay) + "'"};
    }
}

// Runs once after every option has been read, so the order of options on the line never changes
// the verdict.
void checkConsistency(const CommandLine& line) {
    const bool fleet = line.fleetHosts != 0;
    if (line.output.path.empty()) {
        throw UsageError{"no output file given (-o FILE)"};
    }
    if (line.demo &&
        (line.sampleOptionGiven || line.history || line.historyOptionGiven || fleet || line.outagesPerDay)) {
        throw UsageError{"--demo takes no option but -o"};
    }
    checkFleet(line);
    if (line.historyOptionGiven && !line.history && !fleet) {
        throw UsageError{"--poll-interval and --truth go with --history or --fleet"};
    }
    if ((line.history || fleet) && line.otherKindsGiven) {
        throw UsageError{"--other-kinds does not go with --history or --fleet"};
    }
    // The comparison is on path text only, so two different spellings of the same file are not
    // caught.
    if (!line.truthPath.empty() && (line.truthPath == line.output.path || line.truthPath == line.output.secondPath)) {
        throw UsageError{"--truth must name another file than -o and --second"};
    }
    // The flags must agree: "--split 100" without --second fails, and so does --second without
    // --split.
    if (line.splitGiven != !line.output.secondPath.empty()) {
        throw UsageError{"--split and --second go together"};
    }
    // Without --split both sides cannot match, since -o was required above, so this only trips
    // when --second repeats the -o path.
    if (line.output.secondPath == line.output.path) {
        throw UsageError{"--second must name another file than -o"};
    }
}

// --help and --version return at once, before any checks, so "kvtracegen --help" works without -o
// and later arguments are never looked at. --demo and --history are plain flags; every other
// option needs a value.
CommandLine parseCommandLine(int argc, char** argv) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "-h" || option == "--help") {
            line.help = true;
            return line;
        }
        if (option == "--version") {
            line.version = true;
            return line;
        }
        if (option == "--demo") {
            line.demo = true;
            continue;
        }
        if (option == "--history") {
            line.history = true;
            continue;
        }
        std::optional<std::string> value;
        const std::size_t equals = option.find('=');
        if (option.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = option.substr(equals + 1);
            option.erase(equals);
        }
        if (!takesValue(option)) {
            throw UsageError{"unknown option '" + option + "'"};
        }
        // The next argument is taken even if it starts with '-', so "-o -n" makes "-n" the output
        // path.
        if (!value && i + 1 < argc) {
            value = argv[++i];
        }
        if (!value) {
            throw UsageError{"missing value for " + option};
        }
        applyValueOption(line, option, *value);
    }
    checkConsistency(line);
    return line;
}

// Picks one mode in this order: demo, then fleet, then history, then the plain sample. The fleet
// and history options copy records, seed and start from line.sample, so -n, --seed and --start
// apply to them too. The poll interval changes from seconds to milliseconds here.
void generate(const CommandLine& line) {
    if (line.demo) {
        kvtrace::writeDemo(line.output.path);
    } else if (line.fleetHosts != 0) {
        kvtrace::FleetOptions fleet;
        fleet.records = line.sample.records;
        fleet.hosts = line.fleetHosts;
        fleet.seed = line.sample.seed;
        fleet.start = line.sample.start;
        fleet.pollIntervalMs = line.pollSeconds * 1000;
        fleet.outagesPerDay = line.outagesPerDay;
        kvtrace::writeFleet(fleet, line.output, line.truthPath);
    } else if (line.history) {
        kvtrace::HistoryOptions history;
        history.records = line.sample.records;
        history.hosts = line.sample.hosts;
        history.seed = line.sample.seed;
        history.start = line.sample.start;
        history.pollIntervalMs = line.pollSeconds * 1000;
        kvtrace::writeHistory(history, line.output, line.truthPath);
    } else {
        kvtrace::writeSample(line.sample, line.output);
    }
}

// A standard output that is closed, or a pipe whose reader has gone, loses
// the text and nothing else; any other failure to print it (a full device)
// fails the run.
int print(const std::string& text) {
    // errno is cleared so that a failure which sets none prints "cannot write" with no reason
    // after it.
    errno = 0;
    if (std::cout << text << std::flush) {
        return 0;
    }
    const int error = errno;
    // EPIPE reaches this point only because main ignores SIGPIPE.
    if (error == EPIPE || error == EBADF) {
        return 0;
    }
    std::cerr << "kvtracegen: standard output: cannot write" << (error != 0 ? ": " : "")
              << (error != 0 ? std::strerror(error) : "") << "\n";
    return kExitWriteFailed;
}

}  // namespace

int main(int argc, char** argv) {
    // Without this, writing to a pipe whose reader has gone would end the process by signal,
    // before print could treat it as success.
    std::signal(SIGPIPE, SIG_IGN);
    CommandLine line;
    try {
        line = parseCommandLine(argc, argv);
    } catch (const UsageError& error) {
        // The message can hold option values from the command line, so control bytes in it are
        // shown as escapes instead of reaching the terminal.
        std::cerr << "kvtracegen: " << CKvTerminalText::visible(error.message) << "\n" << kUsage;
        return kExitUsage;
    }
    if (line.help) {
        // Help and version exit with print's result: 0, or 1 when standard output fails.
        return print(kUsage);
    }
    if (line.version) {
        return print(std::string("kvtracegen ") + KVLNSCAN_VERSION + "\n");
    }
    try {
        generate(line);
    } catch (const kvtrace::WriteError& error) {
        std::cerr << "kvtracegen: " << CKvTerminalText::visible(error.what()) << "\n";
        return kExitWriteFailed;
    }
    return 0;
}
