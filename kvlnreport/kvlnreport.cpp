#include "kvlnreport.h"

#include <ostream>

#include "kvlnrptargs.h"
#include "kvlnrptcsv.h"
#include "kvlnrptfile.h"
#include "kvlnrpthtml.h"
#include "kvlnrptinput.h"
#include "kvlnrptjson.h"
#include "kvlnrpttext.h"
#include "kvversion.h"

namespace kvreport {

namespace {

const char kProgram[] = "kvlnreport";

// An output file must not be one of the inputs: replacing it would lose the
// very history the report is made from.
void checkOutputs(const CommandLine& line) {
    for (const std::string& output : {line.html, line.json, line.csv}) {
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
        files.push_back({line.json, "", [&hosts](const ByteSink& sink) { writeReportJson(hosts, sink); }});
    }
    if (!line.csv.empty()) {
        files.push_back({line.csv, "", [&hosts](const ByteSink& sink) { writeOutageCsv(hosts, sink); }});
    }
    replaceFiles(files);
}

int report(const CommandLine& line, std::ostream& out, std::ostream& err) {
    try {
        checkOutputs(line);
        std::vector<HostFigures> hosts;
        for (const std::string& input : line.inputs) {
            hosts.push_back(readHostFile(input));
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
    try {
        line = parseCommandLine(arguments);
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
    return report(line, out, err);
}

}  // namespace kvreport
