// Any bytes as one or two kvlnscan output files, reported by kvlnreport with
// or without the page and the JSON, with or without a time zone. First byte:
// ReportControl. Then the
// first file and, with REPORT_TWO_FILES, the second, cut at kPieceSeparator.
//
// A run ends with status 0 or 1, never a crash. On 1 the message is one line
// naming kvlnreport and the run leaves no file in the directory but its
// inputs. On 0 every output file asked for is there, the JSON parses with the
// hosts of each input in input order and names the zone of --tz, and each
// host's time adds up: the unknown, up and down times make its span, and its
// outages make its down time. The CSV is its header and a CR LF line per
// outage, as many as the JSON lists.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzzreport.h"
#include "fuzzsupport.h"
#include "kvlnreport.h"

namespace {

const char kTarget[] = "report_fuzzer";

using kvfuzz::fail;

void checkHost(const nlohmann::json& host) { kvfuzz::checkHostTime(kTarget, host); }

// The outages' rows in the CSV: a host's name holds no line feed.
std::size_t csvRows(const std::string& csv) {
    if (csv.rfind("host,start,end,duration_ms,ended,incident\r\n", 0) != 0 || csv.back() != '\n') {
        fail(kTarget, "the CSV is missing its header or cut");
    }
    std::size_t rows = 0;
    for (const std::string& line : kvfuzz::lines(csv)) {
        if (line.size() < 2 || line.compare(line.size() - 2, 2, "\r\n") != 0) {
            fail(kTarget, "a CSV line that does not end in CR LF");
        }
        ++rows;
    }
    return rows - 1;
}

std::string zoneOf(unsigned char control) {
    if ((control & kvfuzz::REPORT_TZ) == 0) {
        return "";
    }
    return (control & kvfuzz::REPORT_TZ_NEW_YORK) != 0 ? "America/New_York" : "Europe/Berlin";
}

void checkSuccess(const kvtest::TempDir& dir, unsigned char control, const std::vector<std::string>& inputs) {
    if ((control & kvfuzz::REPORT_HTML) != 0 &&
        kvtest::readFile(dir.path() + "/report.html").rfind("</html>\n") == std::string::npos) {
        fail(kTarget, "the page is missing or cut");
    }
    const std::size_t rows =
        (control & kvfuzz::REPORT_CSV) != 0 ? csvRows(kvtest::readFile(dir.path() + "/report.csv")) : 0;
    if ((control & kvfuzz::REPORT_JSON) == 0) {
        return;
    }
    const nlohmann::json report = nlohmann::json::parse(kvtest::readFile(dir.path() + "/report.json"));
    // Every file gives a host at least, and one for each host it names.
    std::size_t files = 0, outages = 0;
    std::string lastFile;
    for (const auto& host : report.at("hosts")) {
        const std::string file = host.at("file").get<std::string>();
        if (file != lastFile && (files == inputs.size() || inputs[files++] != file)) {
            fail(kTarget, "the JSON's hosts do not follow the input files in order");
        }
        lastFile = file;
        checkHost(host);
        outages += host.at("outages").at("list").size();
        const auto& zone = host.at("window").at("zone");
        if ((zone.is_null() ? "" : zone.get<std::string>()) != zoneOf(control)) {
            fail(kTarget, "the JSON names another zone than --tz");
        }
    }
    if (files != inputs.size()) {
        fail(kTarget, "an input file without a host in the JSON");
    }
    if ((control & kvfuzz::REPORT_CSV) != 0 && rows != outages) {
        fail(kTarget, "the CSV holds another number of outages than the JSON");
    }
}

void checkFailure(const kvtest::TempDir& dir, const std::string& err, std::size_t inputs) {
    if (err.rfind("kvlnreport: ", 0) != 0 || err.find('\n') != err.size() - 1) {
        fail(kTarget, "a failure without its one-line message: " + err);
    }
    if (kvtest::listDir(dir.path()).size() != inputs) {
        fail(kTarget, "a failed run left a file behind");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    unsigned char control = 0;
    std::vector<std::string> pieces;
    if (!kvfuzz::cutInput(data, size, kvfuzz::REPORT_PIECES, control, pieces)) {
        return 0;
    }
    kvtest::TempDir dir(kvfuzz::workDir());
    std::vector<std::string> arguments{dir.putFile("first.txt", pieces[kvfuzz::REPORT_PIECE_FIRST])};
    if ((control & kvfuzz::REPORT_TWO_FILES) != 0) {
        arguments.push_back(dir.putFile("second.txt", pieces[kvfuzz::REPORT_PIECE_SECOND]));
    }
    const std::vector<std::string> inputs = arguments;
    if ((control & kvfuzz::REPORT_HTML) != 0) {
        arguments.insert(arguments.begin(), {"--html", dir.path() + "/report.html"});
    }
    if ((control & kvfuzz::REPORT_JSON) != 0) {
        arguments.insert(arguments.begin(), {"--json", dir.path() + "/report.json"});
    }
    if ((control & kvfuzz::REPORT_CSV) != 0) {
        arguments.insert(arguments.begin(), {"--csv", dir.path() + "/report.csv"});
    }
    if ((control & kvfuzz::REPORT_TZ) != 0) {
        arguments.insert(arguments.begin(), {"--tz", zoneOf(control)});
    }
    std::ostringstream out, err;
    const int status = kvreport::runReport(arguments, out, err);
    if (status == kvreport::kExitSuccess) {
        checkSuccess(dir, control, inputs);
    } else if (status == kvreport::kExitFailure) {
        checkFailure(dir, err.str(), inputs.size());
    } else {
        fail(kTarget, "exit status " + std::to_string(status) + " for a valid command line");
    }
    return 0;
}
