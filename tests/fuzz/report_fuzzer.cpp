// Any bytes as one or two kvlnscan output files, reported by kvlnreport with
// or without the page and the JSON, with or without a time zone, over a
// period and against a target or not. First byte: ReportControl. Then the
// first file, the values of the period's and the target's options and, with
// REPORT_TWO_FILES, the second file, cut at kPieceSeparator.
//
// A run ends with status 0, 1, 2 or 3, never a crash: 2 only for values of
// those options, 3 only with a target. On 1 and 2 the message is one line
// naming kvlnreport (2: the usage follows) and the run leaves no file in the
// directory but its inputs. On 0 and 3 every output file asked for is there,
// the JSON parses with the hosts of each input in input order and names the
// zone of --tz, and each host's time adds up: the unknown, up and down times
// make its span, and its outages make its down time, each within the span.
// Only with a period does an outage begin before it, and without a zone each
// host's window lies within the period. With a target each host's budget is
// its observed time less the target, and 3 means that a host missed it. The
// CSV is its header and a CR LF line per outage, as many as the JSON lists.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzzreport.h"
#include "fuzzsupport.h"
#include "kvlnreport.h"
#include "kvlnrpttarget.h"

namespace {

const char kTarget[] = "report_fuzzer";

using kvfuzz::fail;

// What the run was asked for besides its files.
struct Asked {
    unsigned char control = 0;
    std::vector<std::string> period;  // the values of kReportPeriodOptions, "" where left out
    bool hasPeriod() const { return !period[0].empty() || !period[1].empty() || !period[2].empty(); }
    std::optional<kvreport::Target> target() const { return kvreport::parseTarget(period[3]); }
};

void checkPeriods(const nlohmann::json& periods, std::int64_t span, bool hasPeriod) {
    for (const auto& period : periods) {
        if (period.at("duration_ms").get<std::int64_t>() < 0 ||
            period.at("start").at("at_ms").get<std::int64_t>() < 0 ||
            period.at("end").at("at_ms").get<std::int64_t>() > span) {
            fail(kTarget, "a period of negative duration or beyond the span");
        }
        if (!hasPeriod && period.at("began") != "DOWN") {
            fail(kTarget, "a period that began before the report's period, without one");
        }
    }
}

void checkBudget(const nlohmann::json& host, const Asked& asked) {
    const std::optional<kvreport::Target> target = asked.target();
    const nlohmann::json& budget = host.at("budget");
    if (!target) {
        if (!budget.is_null()) {
            fail(kTarget, "a budget without a target");
        }
        return;
    }
    const auto observed = host.at("observed_ms").get<std::int64_t>();
    const auto down = host.at("down_ms").get<std::int64_t>();
    if (observed == 0) {
        if (!budget.at("met").is_null()) {
            fail(kTarget, "a host never observed is judged");
        }
        return;
    }
    // The allowed down time, rounded down, without the product's overflow.
    const std::int64_t rest = 1000000 - target->millionths;
    const std::int64_t allowed = observed / 1000000 * rest + observed % 1000000 * rest / 1000000;
    if (budget.at("allowed_ms") != allowed || budget.at("used_ms") != down || budget.at("met") != (down <= allowed)) {
        fail(kTarget, "a budget that is not the observed time less the target");
    }
}

// Times as written compare as texts of one form; within a repeated hour of a
// zone they need not, so only runs without a zone are checked.
void checkWithinPeriod(const nlohmann::json& host, const nlohmann::json& period) {
    const nlohmann::json& window = host.at("window");
    for (const char* end : {"from", "to"}) {
        const std::string time = window.at(end).at("time").get<std::string>();
        if (time < period.at("from").get<std::string>() || time > period.at("to").get<std::string>()) {
            fail(kTarget, "a host's window beyond the period");
        }
    }
}

void checkHost(const nlohmann::json& host, const nlohmann::json& report, const Asked& asked) {
    kvfuzz::checkHostTime(kTarget, host);
    const auto span = host.at("window").at("duration_ms").get<std::int64_t>();
    checkPeriods(host.at("outages").at("list"), span, asked.hasPeriod());
    checkPeriods(host.at("link_down").at("list"), span, asked.hasPeriod());
    checkBudget(host, asked);
    if (report.at("period").is_null() == asked.hasPeriod()) {
        fail(kTarget, "the JSON's period is not the one asked for");
    }
    if (asked.hasPeriod() && (asked.control & kvfuzz::REPORT_TZ) == 0) {
        checkWithinPeriod(host, report.at("period"));
    }
}

// The outages' rows in the CSV: a host's name holds no line feed.
std::size_t csvRows(const std::string& csv) {
    if (csv.rfind("host,start,end,duration_ms,ended,began,incident\r\n", 0) != 0 || csv.back() != '\n') {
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

void checkSuccess(const kvtest::TempDir& dir, const Asked& asked, const std::vector<std::string>& inputs, int status) {
    const unsigned char control = asked.control;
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
    bool missed = false;
    std::string lastFile;
    for (const auto& host : report.at("hosts")) {
        const std::string file = host.at("file").get<std::string>();
        if (file != lastFile && (files == inputs.size() || inputs[files++] != file)) {
            fail(kTarget, "the JSON's hosts do not follow the input files in order");
        }
        lastFile = file;
        checkHost(host, report, asked);
        missed = missed || (!host.at("budget").is_null() && host.at("budget").at("met") == false);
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
    if (missed != (status == kvreport::kExitTargetMissed)) {
        fail(kTarget, "exit status 3 is not the same as a host that missed the target");
    }
}

void checkFailure(const kvtest::TempDir& dir, const std::string& err, std::size_t inputs, bool usage) {
    const std::size_t firstLine = err.find('\n');
    if (err.rfind("kvlnreport: ", 0) != 0 ||
        (usage ? err.find("\nusage: kvlnreport ") != firstLine : firstLine != err.size() - 1)) {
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
    Asked asked{control, kvfuzz::split(pieces[kvfuzz::REPORT_PIECE_PERIOD], kvfuzz::kArgumentSeparator, 4)};
    asked.period.resize(4);
    if ((control & kvfuzz::REPORT_PERIOD) == 0) {
        asked.period.assign(4, "");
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
    // Each value as an option's own "--from=VALUE", so that no value is ever
    // taken for an option or an input.
    for (std::size_t i = 0; i < asked.period.size(); ++i) {
        if (!asked.period[i].empty()) {
            arguments.insert(arguments.begin(), std::string(kvfuzz::kReportPeriodOptions[i]) + "=" + asked.period[i]);
        }
    }
    std::ostringstream out, err;
    const int status = kvreport::runReport(arguments, out, err);
    if (status == kvreport::kExitSuccess || (status == kvreport::kExitTargetMissed && asked.target())) {
        checkSuccess(dir, asked, inputs, status);
    } else if (status == kvreport::kExitFailure) {
        checkFailure(dir, err.str(), inputs.size(), false);
    } else if (status == kvreport::kExitUsage && (control & kvfuzz::REPORT_PERIOD) != 0) {
        checkFailure(dir, err.str(), inputs.size(), true);
    } else {
        fail(kTarget, "exit status " + std::to_string(status) + " for this command line");
    }
    return 0;
}
