// Any bytes as one or two of the monitor's trace files, reported by kvlnreport
// straight from them: given with --trace, or as the live pair of --live; with
// or without the outputs, --assume up, --host web01 and --tz. First byte:
// TraceReportControl; then the file, or the two files as
// cutTraceReportInput cuts them.
//
// A run ends with status 0 or 1, never a crash. On 1 the message is one line
// naming kvlnreport and the run leaves no file but its inputs. On 0 every host
// is one read from the traces (no file, the form "trace") with the window's
// ends of the others; its time adds up (unknown, up and down make its span, and its
// outages its down time); the records of text are those of the hosts' events
// and those of no host event; with --host every host is web01 by name or
// address; with --assume up no host that was taken as up keeps unknown time;
// the CSV has a row for every outage in the JSON.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzzreport.h"
#include "fuzzsupport.h"
#include "kvlnreport.h"
#include "lnscanhost.h"

namespace {

const char kTarget[] = "report_trace_fuzzer";
const char kHost[] = "web01";

using kvfuzz::fail;
using nlohmann::json;

bool has(unsigned char control, unsigned char bit) { return (control & bit) != 0; }

void checkHost(const json& host, const json& first, unsigned char control) {
    if (!host.at("file").is_null() || host.at("form") != "trace" || host.at("name") != host.at("piece")) {
        fail(kTarget, "a host of the traces named like one of a file");
    }
    // Each host's clock runs through its own events, and steps back with
    // them: only the window's ends as written are the same for all.
    const json& window = host.at("window");
    if (window.at("from").at("time") != first.at("window").at("from").at("time") ||
        window.at("to").at("time") != first.at("window").at("to").at("time")) {
        fail(kTarget, "two hosts of one read with other windows");
    }
    kvfuzz::checkHostTime(kTarget, host);
    const std::string piece = host.at("piece");
    const CKvHostIdentity identity = CKvHostIdentity::ofPiece(piece, CKvHostIdentity::TAG);
    if (has(control, kvfuzz::TRACE_HOST) && identity.name() != kHost && identity.address() != kHost) {
        fail(kTarget, "--host kept another host: " + piece);
    }
    if (host.at("assumed_up_ms").get<std::int64_t>() > 0 &&
        (!has(control, kvfuzz::TRACE_ASSUME_UP) || host.at("unknown_ms") != 0)) {
        fail(kTarget, "time taken as up without --assume up, or unknown time left beside it");
    }
}

std::size_t csvRows(const std::string& csv) {
    std::size_t rows = 0;
    for (const std::string& line : kvfuzz::lines(csv)) {
        rows += line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0 ? 1 : 0;
    }
    return rows - 1;
}

void checkSuccess(const kvtest::TempDir& dir, unsigned char control) {
    if (has(control, kvfuzz::TRACE_HTML) &&
        kvtest::readFile(dir.path() + "/report.html").rfind("</html>\n") == std::string::npos) {
        fail(kTarget, "the page is missing or cut");
    }
    if (!has(control, kvfuzz::TRACE_JSON)) {
        return;
    }
    const json report = json::parse(kvtest::readFile(dir.path() + "/report.json"));
    const json& hosts = report.at("hosts");
    if (hosts.empty() || report.at("traces").is_null()) {
        fail(kTarget, "a report of traces without hosts or without what it read");
    }
    std::uint64_t events = 0, outages = 0;
    for (const json& host : hosts) {
        checkHost(host, hosts.front(), control);
        events += host.at("events").get<std::uint64_t>();
        outages += host.at("outages").at("list").size();
    }
    const json& traces = report.at("traces");
    if (!has(control, kvfuzz::TRACE_HOST) &&
        events + traces.at("no_host_event").get<std::uint64_t>() != traces.at("records").get<std::uint64_t>()) {
        fail(kTarget, "the records of text are not the hosts' events and those of no host event");
    }
    if (has(control, kvfuzz::TRACE_CSV) && csvRows(kvtest::readFile(dir.path() + "/report.csv")) != outages) {
        fail(kTarget, "the CSV holds another number of outages than the JSON");
    }
}

void checkFailure(const kvtest::TempDir& dir, const std::string& err, const std::vector<std::string>& inputs) {
    if (err.rfind("kvlnreport: ", 0) != 0 || err.find('\n') != err.size() - 1) {
        fail(kTarget, "a failure without its one-line message: " + err);
    }
    if (kvtest::listDir(dir.path()) != inputs) {
        fail(kTarget, "a failed run left a file behind");
    }
}

// The files in the directory, and the arguments that give them.
std::vector<std::string> putTraces(const kvtest::TempDir& dir, unsigned char control,
                                   const std::vector<std::string>& files, std::vector<std::string>& arguments) {
    const bool two = files.size() == 2;
    if (has(control, kvfuzz::TRACE_LIVE)) {
        kvtest::makeDir(dir.file("trc"));
        dir.putFile(two ? "trc/KvPinger#2.trc" : "trc/KvPinger#1.trc", files.front());
        if (two) {
            dir.putFile("trc/KvPinger#1.trc", files.back());
        }
        arguments.push_back("--live");
        return {"trc"};
    }
    arguments.insert(arguments.end(), {"--trace", dir.putFile("older.trc", files.front())});
    if (two) {
        arguments.insert(arguments.end(), {"--trace", dir.putFile("newer.trc", files.back())});
    }
    return two ? std::vector<std::string>{"newer.trc", "older.trc"} : std::vector<std::string>{"older.trc"};
}

void addOptions(const kvtest::TempDir& dir, unsigned char control, std::vector<std::string>& arguments) {
    const struct {
        unsigned char bit;
        std::vector<std::string> option;
    } options[] = {
        {kvfuzz::TRACE_JSON, {"--json", dir.path() + "/report.json"}},
        {kvfuzz::TRACE_CSV, {"--csv", dir.path() + "/report.csv"}},
        {kvfuzz::TRACE_HTML, {"--html", dir.path() + "/report.html"}},
        {kvfuzz::TRACE_ASSUME_UP, {"--assume", "up"}},
        {kvfuzz::TRACE_HOST, {"--host", kHost}},
        {kvfuzz::TRACE_TZ, {"--tz", "Europe/Berlin"}},
    };
    for (const auto& option : options) {
        if (has(control, option.bit)) {
            arguments.insert(arguments.end(), option.option.begin(), option.option.end());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    unsigned char control = 0;
    std::vector<std::string> files;
    if (!kvfuzz::cutTraceReportInput(data, size, control, files)) {
        return 0;
    }
    kvtest::TempDir dir(kvfuzz::workDir());
    std::vector<std::string> arguments;
    const std::vector<std::string> inputs = putTraces(dir, control, files, arguments);
    addOptions(dir, control, arguments);
    std::ostringstream out, err;
    const int status = kvreport::runReport(arguments, out, err, dir.file("trc"));
    if (status == kvreport::kExitSuccess) {
        checkSuccess(dir, control);
    } else if (status == kvreport::kExitFailure) {
        checkFailure(dir, err.str(), inputs);
    } else {
        fail(kTarget, "exit status " + std::to_string(status) + " for a valid command line");
    }
    return 0;
}
