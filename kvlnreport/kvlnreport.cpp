#include "kvlnreport.h"

#include <optional>
#include <ostream>

#include "kvlnrptargs.h"
#include "kvlnrptfile.h"
#include "kvlnrpthtml.h"
#include "kvlnrptinput.h"
#include "kvlnrptjson.h"
#include "kvlnrpttext.h"
#include "kvlnrptzone.h"
#include "kvversion.h"

namespace kvreport {

namespace {

const char kProgram[] = "kvlnreport";

// An output file must not be one of the inputs: replacing it would lose the
// very history the report is made from.
void checkOutputs(const CommandLine& line) {
    for (const std::string& output : {line.html, line.json}) {
        for (const std::string& input : line.inputs) {
            if (!output.empty() && sameFile(output, input)) {
                throw OutputError(output + ": is an input file; give the report another name");
            }
        }
    }
}

void writeOutputs(const CommandLine& line, const std::vector<HostFigures>& hosts) {
    std::vector<OutputFile> files;
    if (!line.html.empty()) {
        files.push_back({line.html, reportPage(hosts, std::string(kProgram) + " " + KVLNSCAN_VERSION)});
    }
    if (!line.json.empty()) {
        files.push_back({line.json, reportJson(hosts)});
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

int report(const CommandLine& line, const Zone* zone, std::ostream& out, std::ostream& err) {
    try {
        checkOutputs(line);
        std::vector<HostFigures> hosts;
        for (const std::string& input : line.inputs) {
            hosts.push_back(readHostFile(input, zone));
        }
        writeOutputs(line, hosts);
        if (!(out << summaryText(hosts) << std::flush)) {
            throw OutputError("standard output: cannot write");
        }
    } catch (const std::runtime_error& error) {
        err << kProgram << ": " << error.what() << "\n";
        return kExitFailure;
    } catch (const std::bad_alloc&) {
        err << kProgram << ": out of memory\n";
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace

int runReport(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    CommandLine line;
    std::optional<Zone> zone;
    try {
        line = parseCommandLine(arguments);
        if (!line.help && !line.version) {
            zone = zoneOf(line);
        }
    } catch (const UsageError& error) {
        err << kProgram << ": " << error.what() << "\n" << kUsage;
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
    return report(line, zone ? &*zone : nullptr, out, err);
}

}  // namespace kvreport
