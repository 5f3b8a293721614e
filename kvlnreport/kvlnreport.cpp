#include "kvlnreport.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <ostream>
#include <utility>

#include "corekittrcfmt.h"
#include "kvlnrptargs.h"
#include "kvlnrptassume.h"
#include "kvlnrptcsv.h"
#include "kvlnrptfile.h"
#include "kvlnrptfleet.h"
#include "kvlnrpthtml.h"
#include "kvlnrptincidents.h"
#include "kvlnrptinput.h"
#include "kvlnrptjson.h"
#include "kvlnrptpath.h"
#include "kvlnrptperiod.h"
#include "kvlnrptselect.h"
#include "kvlnrpttarget.h"
#include "kvlnrpttext.h"
#include "kvlnrpttrace.h"
#include "kvlnrptzone.h"
#include "kvversion.h"
#include "lnscanterm.h"

namespace kvreport {

const char kLiveTraceDirectory[] = KV_MONITOR_TRACE_DIRECTORY;

namespace {

const char kProgram[] = "kvlnreport";

// Every message may quote the input (names, pieces, values), so its control
// bytes are shown, not obeyed.
void say(std::ostream& err, const std::string& message) {
    err << kProgram << ": " << CKvTerminalText::visible(message) << "\n";
}

// The output files asked for, each with its option.
std::vector<std::pair<std::string, std::string>> outputsOf(const CommandLine& line) {
    std::vector<std::pair<std::string, std::string>> outputs;
    for (const auto& output : {std::make_pair("--html", line.html), std::make_pair("--json", line.json),
                               std::make_pair("--csv", line.csv)}) {
        if (!output.second.empty()) {
            outputs.emplace_back(output);
        }
    }
    return outputs;
}

// Two outputs in one place would leave only the one written last, whatever
// the two names look like ("r.out" and "./r.out", a hard link).
void checkOutputsApart(const CommandLine& line) {
    const auto outputs = outputsOf(line);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        for (std::size_t j = i + 1; j < outputs.size(); ++j) {
            if (sameOutput(outputs[i].second, outputs[j].second)) {
                throw UsageError(outputs[i].first + " and " + outputs[j].first + " name the same file");
            }
        }
    }
}

// The files a run reads, of whichever kind.
std::vector<std::string> inputsOf(const CommandLine& line, const std::string& liveDirectory) {
    if (line.live) {
        return {liveDirectory + "/" + kLiveTraceNames[0], liveDirectory + "/" + kLiveTraceNames[1]};
    }
    return line.traces.empty() ? line.inputs : line.traces;
}

// An output file must not be one of the inputs, by any name: replacing it
// would lose the very history the report is made from.
void checkOutputsAreNotInputs(const CommandLine& line, const std::string& liveDirectory) {
    for (const auto& output : outputsOf(line)) {
        for (const std::string& input : inputsOf(line, liveDirectory)) {
            if (outputReplacesInput(output.second, input)) {
                throw OutputError(output.second + ": is an input file; give the report another name");
            }
        }
    }
}

// A standard output that is closed, or a pipe whose reader has gone
// ("| head -1"), loses what cannot be printed and nothing else; any other
// failure to print the summary (a full device) fails the run.
void printSummary(std::ostream& out, const std::string& summary) {
    errno = 0;
    if (out << summary << std::flush) {
        return;
    }
    const int error = errno;
    if (error == EPIPE || error == EBADF) {
        return;
    }
    throw OutputError(std::string("standard output: cannot write") + (error != 0 ? ": " : "") +
                      (error != 0 ? std::strerror(error) : ""));
}

void writeOutputs(const CommandLine& line, const Fleet& fleet) {
    std::vector<OutputFile> files;
    if (!line.html.empty()) {
        files.push_back({line.html, reportPage(fleet, std::string(kProgram) + " " + KVLNSCAN_VERSION)});
    }
    if (!line.json.empty()) {
        files.push_back({line.json, "", [&fleet](const ByteSink& sink) { writeReportJson(fleet, sink); }});
    }
    if (!line.csv.empty()) {
        files.push_back({line.csv, "", [&fleet](const ByteSink& sink) { writeOutageCsv(fleet, sink); }});
    }
    replaceFiles(files);
}

// The zone of --tz; an unknown name is a usage error.
std::optional<Zone> zoneOf(const CommandLine& line) {
    try {
        return line.tz.empty() ? std::nullopt : std::optional<Zone>(Zone(line.tz));
    } catch (const ZoneError& error) {
        throw UsageError(error.what());
    }
}

// The period of --from, --to and --last; a time that the zone's clocks skip
// is a usage error.
std::optional<ReportPeriod> periodOf(const CommandLine& line, const Zone* zone) {
    if (!line.period.asked()) {
        return std::nullopt;
    }
    try {
        return resolvePeriod(line.period, zone);
    } catch (const PeriodError& error) {
        throw UsageError(error.what());
    }
}

// The hosts of the inputs, of whichever kind, and the notes for the console.
// A period that ends where the histories end gets its end from them.
Fleet readHosts(const CommandLine& line, const Zone* zone, std::optional<ReportPeriod>& period,
                const std::string& liveDirectory, std::vector<std::string>& notes) {
    Fleet fleet;
    if (line.live || !line.traces.empty()) {
        const ReportPeriod* asked = period ? &*period : nullptr;
        TraceInputs traces =
            line.live ? readLiveTraces(liveDirectory, zone, asked) : readTraceFiles(line.traces, zone, asked);
        fleet.hosts = std::move(traces.hosts);
        fleet.traces = std::move(traces.source);
        notes = std::move(traces.notes);
        period = std::move(traces.period);
        return fleet;
    }
    if (period && period->awaitsEnd()) {
        endPeriodAt(*period, historiesEnd(line.inputs, zone), zone);
    }
    Inputs inputs = readInputFiles(line.inputs, zone, period ? &*period : nullptr);
    fleet.hosts = std::move(inputs.hosts);
    notes = std::move(inputs.notes);
    return fleet;
}

// Which hosts are reported, and what their status is before their first UP
// or DOWN.
void chooseHosts(const CommandLine& line, Fleet& fleet) {
    fleet.hosts = selectHosts(std::move(fleet.hosts), line.hosts);
    fleet.assumption = line.assume == "up" ? Assumption::UP : Assumption::UNKNOWN;
    applyAssumption(fleet.hosts, fleet.assumption);
}

int report(const CommandLine& line, const Zone* zone, std::optional<ReportPeriod> period,
           const std::string& liveDirectory, std::ostream& out, std::ostream& err) {
    try {
        checkOutputsAreNotInputs(line, liveDirectory);
        std::vector<std::string> notes;
        Fleet fleet = readHosts(line, zone, period, liveDirectory, notes);
        for (const std::string& note : notes) {
            say(err, note);
        }
        chooseHosts(line, fleet);
        fleet.incidents = findIncidents(fleet.hosts);
        fleet.target = line.target;
        if (period) {
            fleet.period = settledPeriod(*period, fleet.hosts);
        }
        writeOutputs(line, fleet);
        printSummary(out, summaryText(fleet));
        return anyMissed(fleet) ? kExitTargetMissed : kExitSuccess;
    } catch (const std::runtime_error& error) {
        say(err, error.what());
        return kExitFailure;
    } catch (const std::bad_alloc&) {
        err << kProgram << ": out of memory\n";
        return kExitFailure;
    }
}

}  // namespace

int runReport(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
              const std::string& liveDirectory) {
    CommandLine line;
    std::optional<Zone> zone;
    std::optional<ReportPeriod> period;
    try {
        line = parseCommandLine(arguments);
        checkOutputsApart(line);
        if (!line.help && !line.version) {
            zone = zoneOf(line);
            period = periodOf(line, zone ? &*zone : nullptr);
        }
    } catch (const UsageError& error) {
        say(err, error.what());
        err << kUsage;
        return kExitUsage;
    }
    if (line.help) {
        out << kUsage;
        return kExitSuccess;
    }
    if (line.version) {
        out << kProgram << " " << KVLNSCAN_VERSION << "\n";
        return kExitSuccess;
    }
    return report(line, zone ? &*zone : nullptr, period, liveDirectory, out, err);
}

}  // namespace kvreport
