#include "kvlnreport.h"

#include <ostream>

#include "kvlnrptargs.h"
#include "kvlnrptfile.h"
#include "kvlnrpthtml.h"
#include "kvlnrptinput.h"
#include "kvlnrptjson.h"
#include "kvlnrpttext.h"
#include "kvversion.h"
#include "lnscanterm.h"

namespace kvreport {

namespace {

const char kProgram[] = "kvlnreport";

// Every message may quote the input (names, pieces, values), so its control
// bytes are shown, not obeyed.
void say(std::ostream& err, const std::string& message) {
    err << kProgram << ": " << CKvTerminalText::visible(message) << "\n";
}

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

int report(const CommandLine& line, std::ostream& out, std::ostream& err) {
    try {
        checkOutputs(line);
        const Inputs inputs = readInputFiles(line.inputs);
        for (const std::string& note : inputs.notes) {
            say(err, note);
        }
        writeOutputs(line, inputs.hosts);
        if (!(out << summaryText(inputs.hosts) << std::flush)) {
            throw OutputError("standard output: cannot write");
        }
    } catch (const std::runtime_error& error) {
        say(err, error.what());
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
    return report(line, out, err);
}

}  // namespace kvreport
