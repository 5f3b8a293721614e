// kvfuzzseeds DIR: writes the seed corpora of the fuzz targets, one directory
// per target below DIR, in the input layouts of fuzzsupport.h. The trace
// files come from the trace writer and the work CSVs from converting them, so
// the seeds follow the formats as the program itself writes them.
#include <sys/stat.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "corekiterr.h"
#include "fuzzsupport.h"
#include "kvlnscantrc.h"
#include "kvtracewriter.h"

namespace {

using kvfuzz::kArgumentSeparator;
using kvfuzz::kPieceSeparator;

// One corpus file. name is its file name inside the target's directory, and bytes is its whole
// content, including the control byte.
struct Seed {
    std::string name;
    std::string bytes;
};

// Puts the control byte in front, where the targets read it as data[0]. cutInput and
// cutTraceReportInput take it off again.
std::string withControl(unsigned char control, const std::string& bytes) {
    return std::string(1, static_cast<char>(control)) + bytes;
}

// A trace holding the trace writer's demo records, with every other field left at its default.
kvtrace::TraceFile demoTrace() {
    kvtrace::TraceFile file;
    file.records = kvtrace::demoRecords();
    return file;
}

// Draws one record per step from a single generator, in order. Both records and otherKindsPercent
// go into the generator's options: the filter seeds use 0 percent and the converter and trace
// report seeds 20.
kvtrace::TraceFile sampleTrace(std::uint64_t records, unsigned otherKindsPercent) {
    kvtrace::SampleOptions options;
    options.records = records;
    options.otherKindsPercent = otherKindsPercent;
    kvtrace::SampleGenerator generator(options);
    kvtrace::TraceFile file;
    for (std::uint64_t i = 0; i < records; ++i) {
        file.records.push_back(generator.next());
    }
    return file;
}

// Columns that need cleaning, a text-less record and a zero tail.
kvtrace::TraceFile oddTrace() {
    // The first record's label and text hold commas, CR LF and blanks at the ends. The second
    // record's text is empty, and the file's tail comes from zeroTail(64).
    kvtrace::TraceFile file;
    kvtrace::Record record;
    record.label = "a,b\r\nlabel12";
    record.text = " ICMP: web01,(192.0.2.10):\r\n  x ";
    file.records.push_back(record);
    kvtrace::Record empty;
    empty.text = "";
    file.records.push_back(empty);
    file.tail = kvtrace::zeroTail(64);
    return file;
}

kvtrace::TraceFile badTrailerTrace() {
    kvtrace::TraceFile file;
    kvtrace::Record record;
    record.text = "ICMP: web01(192.0.2.10): echo";
    // The stored text length of 25 is shorter than the 29-byte text, so the length and the text
    // disagree.
    record.storedTextLength = 25;
    file.records.push_back(record);
    return file;
}

// Renders the trace into a fresh directory below workDir and converts it as KIND_INPUT without
// appending (false). It then reads the CSV back while dir is still alive. The CSV seeds are
// therefore the converter's own output.
std::string convertToCsv(const kvtrace::TraceFile& trace) {
    kvtest::TempDir dir(kvfuzz::workDir());
    std::string tracePath = dir.newFile(kvtrace::renderFile(trace));
    std::string csvPath = dir.newFile("");
    CKvTraceConverter converter;
    converter.convertCSV(CKvTraceConverter::KIND_INPUT, tracePath.c_str(), csvPath.c_str(), false);
    return kvtest::readFile(csvPath);
}

// Seeds for the converter target. The low two bits pick the FileKind (0 to 3, under
// CONVERT_KIND_MASK), and CONVERT_APPEND and CONVERT_TWICE add their cases. For example,
// CONVERT_TWICE | 2 is 0x0A: kind 2, converted twice.
std::vector<Seed> traceSeeds() {
    using namespace kvfuzz;
    return {
        {"demo", withControl(0, kvtrace::renderFile(demoTrace()))},
        {"sample20-twice", withControl(CONVERT_TWICE | 2, kvtrace::renderFile(sampleTrace(20, 20)))},
        {"header-only", withControl(1, kvtrace::renderFileHeader(kvtrace::FileHeader()))},
        {"odd-columns", withControl(CONVERT_APPEND | 1, kvtrace::renderFile(oddTrace()))},
        {"bad-trailer", withControl(3, kvtrace::renderFile(badTrailerTrace()))},
    };
}

// Builds the five pieces in FilterPiece order: settings, address, host, -m value, CSV. The fixed
// address and host neither begin with "-" nor are blank, so optionValue keeps them and the target
// does not skip the seed for them.
std::string filterInput(unsigned char control, const std::string& settings, const std::string& mode,
                        const std::string& csv) {
    return withControl(control, kvfuzz::join({settings, "192.0.2.10", "web01", mode, csv}, kPieceSeparator));
}

std::vector<Seed> filterSeeds() {
    using namespace kvfuzz;
    const std::string demo = convertToCsv(demoTrace());
    const std::string sample = convertToCsv(sampleTrace(20, 0));
    const std::string standard = "[standard]\ncolumns = 1,10\n";
    // The full section's column items include a zero-padded number, a non-number, a value over
    // 1000 and an empty item. The -m value standard2 in mode-fallback names no section in this
    // file.
    const std::string modes = "# settings\n[standard]\ncolumns = 2,3\n[full]\ncolumns = 10,1,11,0012,x,1025,,7\n";
    // msg-form is the only seed with control 0, so host_filter_fuzzer checks its records as event
    // lines. Every other seed sets a bit that turns that check off.
    return {
        {"msg-form", filterInput(0, "", "", demo)},
        {"csv-form", filterInput(FILTER_OPTION_D, "", "", sample)},
        {"settings", filterInput(FILTER_SETTINGS, standard, "", demo)},
        {"mode-full", filterInput(FILTER_SETTINGS | FILTER_OPTION_M, modes, "full", demo)},
        {"mode-fallback", filterInput(FILTER_SETTINGS | FILTER_OPTION_M | FILTER_OPTION_T, modes, "standard2", sample)},
        {"crlf-settings", filterInput(FILTER_SETTINGS | FILTER_OPTION_I, "[standard]\r\ncolumns=1\r\n", "", demo)},
    };
}

// Here the first byte is not a set of flags but the buffer size of the settings reader's buffer
// form, anywhere from 0 to 255.
std::string profileInput(unsigned char size, const std::string& section, const std::string& key,
                         const std::string& file) {
    return withControl(size, kvfuzz::join({section, key, file}, kPieceSeparator));
}

// The seeds use buffer sizes from 0 to 255 together with settings texts that hold comments, blanks
// around brackets and keys, brackets inside lines, a key in another case, CR LF, a key before any
// section, a repeated section and a value holding a second "=".
std::vector<Seed> profileSeeds() {
    return {
        {"plain", profileInput(16, "standard", "columns", "[standard]\ncolumns = 1,10\n")},
        {"comments", profileInput(4, "standard", "columns",
                                  "# c [standard]\n [ standard ] \ncolumns=1\n\tcolumns = 10,1 \n[full]\ncolumns=2\n")},
        {"brackets", profileInput(0, "full", "columns", "x[full]y\nColumns = 1\ncolumns = [1]\n[]\n")},
        {"crlf", profileInput(255, "standard", "columns", "[standard]\r\ncolumns=1\r\n")},
        {"equals", profileInput(8, "a", "k", "k=v\n[a]\nk = v = w\nk=\n[a]\nk=again\n")},
    };
}

// Joins the arguments with NUL, as the strings of argv lie in memory. These seeds carry no control
// byte, so the program name is their first piece.
std::string commandLine(const std::vector<std::string>& arguments) {
    return kvfuzz::join(arguments, kArgumentSeparator);
}

// The seeds cover the usual required options, -v alone, a host value with a blank and a tab around
// it, the options in another order, -t with -m and -v, and a program name given with a directory.
std::vector<Seed> argumentSeeds() {
    return {
        {"plain", commandLine({"kvlnscan", "-a", "192.0.2.10", "-h", "web01", "-o", "out.txt"})},
        {"version", commandLine({"kvlnscan", "-v"})},
        {"input",
         commandLine({"kvlnscan", "-o", "out.txt", "-h", " web01\t", "-a", "192.0.2.10", "-i", "trace.trc", "-d"})},
        {"csv", commandLine({"kvlnscan", "-a", "192.0.2.10", "-h", "web01", "-o", "out.txt", "-t", "work.csv", "-m",
                             "full", "-v"})},
        {"same-file", commandLine({"kvlnscan", "-a", "192.0.2.10", "-h", "web01", "-o", "same.txt", "-t", "hist.txt"})},
        {"reserved", commandLine({"sub/kvlnscan", "-a", "x", "-h", "y", "-o", "kvlnscan_hist.txt", "-i", "subdir"})},
    };
}

const char kMsgForm[] =
    "from [2026/12/01 08:00:00:000] to [2026/12/01 08:00:33:577] vm (kvlnscan Ver 1.0 S)\n"
    "-----------------------------------------------------------------------------------\n"
    "2026/12/01 08:00:01:155,ICMP SEND     [web01(192.0.2.10)],\n"
    "2026/12/01 08:00:02:730,UP            [web01(192.0.2.10)],\n"
    "2026/12/01 08:00:08:267,UP -> DOWN    [web01 192.0.2.10],\n"
    "2026/12/01 08:00:19:868,DOWN          [web01(192.0.2.10)],\n"
    "2026/12/01 08:00:22:070,DOWN -> UP    [web01 192.0.2.10],\n"
    "2026/12/01 08:00:23:000,AUTO RECOVERY [web01 192.0.2.10],\n"
    "2026/12/01 08:00:25:326,DOWN          [web01(192.0.2.10)],\n"
    "2026/12/01 08:00:24:062,ICMP SEND     [web01(192.0.2.10)],\n";

// The free-text CSV form: the event text follows the time directly. One line is a DNS message
// rather than a host status change, and the records cross a day and month boundary.
const char kCsvForm[] =
    "from [2026/02/28 23:59:00:000] to [2026/03/01 00:01:00:000]  (kvlnscan Ver 1.0 S)\n"
    "---------------------------------------------------------------------------------\n"
    "2026/02/28 23:59:10:000,[C] DOWN : db01(198.51.100.20): no answer for 3 polls,\n"
    "2026/02/28 23:59:20:000,DNS: db01 resolves to 198.51.100.20 again,\n"
    "2026/03/01 00:00:30:000,[C] UP : db01(198.51.100.20): status changed by poll. down for 80 s,\n"
    "2026/03/01 00:00:40:000,[T] - linkDown: db01 198.51.100.20( ifIndex=3 ) [AR=T:2] trap,\n";

// Europe/Berlin's fall-back: an outage from summer into winter time, then
// a time the clocks skip in spring.
const char kDaylightSaving[] =
    "from [2026/10/25 01:00:00:000] to [2027/03/28 04:00:00:000] vm (kvlnscan Ver 1.0 S)\n"
    "-----------------------------------------------------------------------------------\n"
    "2026/10/25 01:00:00:000,UP            [web01(192.0.2.10)],\n"
    "2026/10/25 02:30:00:000,DOWN          [web01(192.0.2.10)],\n"
    "2026/10/25 02:10:00:000,UP            [web01(192.0.2.10)],\n"
    "2026/10/25 02:05:00:000,ICMP SEND     [web01(192.0.2.10)],\n"
    "2027/03/28 02:30:00:000,DOWN          [web01(192.0.2.10)],\n";

// A clock set back out of a period and the host up before it comes back in:
// the outage begun inside ends where the clock left the period.
const char kSteppedOutOfPeriod[] =
    "from [2026/12/01 08:00:00:000] to [2026/12/01 08:01:00:000] vm (kvlnscan Ver 1.0 S)\n"
    "-----------------------------------------------------------------------------------\n"
    "2026/12/01 08:00:01:000,UP            [web01(192.0.2.10)],\n"
    "2026/12/01 08:00:20:000,DOWN          [web01(192.0.2.10)],\n"
    "2026/12/01 08:00:05:000,UP            [web01(192.0.2.10)],\n"
    "2026/12/01 08:00:30:000,ICMP SEND     [web01(192.0.2.10)],\n";

// Headers that leave an end of the window empty, as kvlnscan writes them when
// a trace held no record: the ends are the record lines' first and last.
const char kEmptyEnd[] =
    "from [2026/12/01 08:00:00:000] to [] vm (kvlnscan Ver 1.0 S)\n"
    "------------------------------------------------------------\n"
    "2026/12/01 08:00:01:000,UP            [web01(192.0.2.10)],\n"
    "2026/12/01 08:00:20:000,DOWN          [web01(192.0.2.10)],\n"
    "2026/12/01 08:00:05:000,ICMP SEND     [web01(192.0.2.10)],\n";

// Both header ends are empty, so by the comment above the window comes from the record lines. In
// the empty-ends seed it is paired with kEmptyEnd, whose from-time is later than this file's first
// record.
const char kEmptyEnds[] =
    "from [] to []  (kvlnscan Ver 1.0 S)\n"
    "-----------------------------------\n"
    "2026/12/01 07:59:10:000,[C] DOWN : db01(198.51.100.20): no answer for 3 polls,\n"
    "2026/12/01 08:00:30:000,[C] UP : db01(198.51.100.20): status changed by poll. down for 80 s,\n";

// Lays out the three ReportPiece pieces: the first file, the period values joined by NUL in
// kReportPeriodOptions order, then the second file. An empty period still leaves an empty middle
// piece, so cutInput always finds REPORT_PIECES pieces.
std::string reportInput(unsigned char control, const std::string& first, const std::string& second,
                        const std::vector<std::string>& period = {}) {
    return withControl(
        control, kvfuzz::join({first, kvfuzz::join(period, kvfuzz::kArgumentSeparator), second}, kPieceSeparator));
}

std::vector<Seed> reportSeeds() {
    using namespace kvfuzz;
    // One record line carrying nine comma-separated fields after its time instead of a single
    // event text. Both header ends hold the same time.
    const std::string columns =
        "from [2026/12/01 08:00:00:000] to [2026/12/01 08:00:00:000]  (kvlnscan Ver 1.0 S)\n"
        "---------------------------------------------------------------------------------\n"
        "2026/12/01 08:00:00:000,0,0,0,kvpinger,0,0x0,2,5,ICMP: x,\n";
    return {
        {"msg", reportInput(REPORT_HTML | REPORT_JSON, kMsgForm, "")},
        {"csv-and-msg", reportInput(REPORT_TWO_FILES | REPORT_HTML | REPORT_JSON | REPORT_CSV, kCsvForm, kMsgForm)},
        {"all-columns", reportInput(REPORT_JSON | REPORT_CSV, columns, "")},
        {"header-only", reportInput(REPORT_TWO_FILES | REPORT_HTML, std::string(kMsgForm).substr(0, 168), "")},
        {"daylight-saving", reportInput(REPORT_TZ | REPORT_HTML | REPORT_JSON, kDaylightSaving, "")},
        {"daylight-saving-new-york",
         reportInput(REPORT_TWO_FILES | REPORT_TZ | REPORT_TZ_NEW_YORK | REPORT_JSON, kDaylightSaving, kMsgForm)},
        {"period", reportInput(REPORT_PERIOD | REPORT_JSON | REPORT_CSV, kMsgForm, "",
                               {"2026/12/01 08:00:10", "2026/12/01 08:00:24:500", "", "99.9"})},
        {"last-of-two", reportInput(REPORT_PERIOD | REPORT_TWO_FILES | REPORT_HTML | REPORT_JSON, kCsvForm, kMsgForm,
                                    {"", "", "90m", "99.95"})},
        {"period-daylight-saving", reportInput(REPORT_PERIOD | REPORT_TZ | REPORT_JSON | REPORT_HTML, kDaylightSaving,
                                               "", {"2026/10/25 02:00", "2026/10/25 02:20", "", "50"})},
        {"target-alone", reportInput(REPORT_PERIOD | REPORT_JSON, kMsgForm, "", {"", "", "", "100"})},
        {"period-clock-step", reportInput(REPORT_PERIOD | REPORT_JSON | REPORT_CSV, kSteppedOutOfPeriod, "",
                                          {"2026/12/01 08:00:10", "", "", "99"})},
        {"empty-ends",
         reportInput(REPORT_PERIOD | REPORT_TWO_FILES | REPORT_JSON, kEmptyEnd, kEmptyEnds, {"", "", "90m", ""})},
    };
}

// Renders the older trace and passes it to kvfuzz::traceReportInput. The newer file is given as
// bytes so that a seed can cut it short.
std::string traceReportInput(unsigned char control, const kvtrace::TraceFile& older, const std::string& newer) {
    return kvfuzz::traceReportInput(control, kvtrace::renderFile(older), newer);
}

// A fleet's polls and status changes: web01 down and up, web010 polled alone,
// db01 changing its name; and texts of no host event.
kvtrace::TraceFile fleetTrace() {
    const char* const texts[] = {
        "ICMP: web01(192.0.2.10): echo request seq=1 size=64 ttl=64",
        "ICMP: web010(192.0.2.100): echo request seq=1 size=64 ttl=64",
        "[C] DOWN : web01(192.0.2.10): no answer for 3 polls",
        "[T] - linkDown: web01 192.0.2.10( ifIndex=3 ) [AR=F] trap from agent",
        "DNS: db01 resolves to 198.51.100.20 again",
        "[C] UP : www01(192.0.2.10): status changed by poll. down for 60 s",
        "[T] - linkUp: web01 192.0.2.10( ifIndex=3 ) [AR=T:1] trap from agent",
        "[C] DOWN : db01(198.51.100.20): no answer for 3 polls",
    };
    kvtrace::TraceFile file;
    kvtrace::Timestamp time;
    for (const char* text : texts) {
        kvtrace::Record record;
        record.timestamp = time;
        record.text = text;
        file.records.push_back(record);
        // Records are 30000 ms apart, starting from a default Timestamp, so the eight texts span
        // 210 seconds.
        time = kvtrace::addMilliseconds(time, 30000);
    }
    return file;
}

std::vector<Seed> traceReportSeeds() {
    using namespace kvfuzz;
    const std::string fleet = kvtrace::renderFile(fleetTrace());
    // Drops the last 9 bytes of the rendered fleet trace, so the live pair's newer file ends short
    // of its complete rendering.
    const std::string cut = fleet.substr(0, fleet.size() - 9);
    // pair and live-pair-cut set TRACE_TWO_FILES, so the older trace's length goes in front. The
    // others carry one file, and traceReportInput drops their empty newer string.
    return {
        {"demo", traceReportInput(TRACE_JSON | TRACE_CSV | TRACE_HTML, demoTrace(), "")},
        {"pair", traceReportInput(TRACE_TWO_FILES | TRACE_JSON | TRACE_CSV, demoTrace(), fleet)},
        {"live-pair-cut", traceReportInput(TRACE_TWO_FILES | TRACE_LIVE | TRACE_JSON, sampleTrace(20, 20), cut)},
        {"assume-host-zone", traceReportInput(TRACE_ASSUME_UP | TRACE_HOST | TRACE_TZ | TRACE_JSON, fleetTrace(), "")},
        {"bad-trailer", traceReportInput(TRACE_JSON, badTrailerTrace(), "")},
    };
}

// The result of mkdir is not looked at, so an existing directory does not stop the loop. Each
// seed's name becomes its file name directly below dir.
void writeSeeds(const std::string& dir, const std::vector<Seed>& seeds) {
    mkdir(dir.c_str(), 0755);
    for (const Seed& seed : seeds) {
        kvtest::writeFile(dir + "/" + seed.name, seed.bytes);
    }
}

}  // namespace

// Returns 2 for a wrong argument count, 1 when building or writing a seed throws either exception
// type, and 0 otherwise. Each target gets a directory under its own name below DIR.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kvfuzzseeds DIR\n");
        return 2;
    }
    const std::string root = argv[1];
    try {
        mkdir(root.c_str(), 0755);
        // filterSeeds and reportSeeds are built inside this try, so a conversion that throws while
        // making their CSVs ends the run with status 1.
        writeSeeds(root + "/trace_convert_fuzzer", traceSeeds());
        writeSeeds(root + "/host_filter_fuzzer", filterSeeds());
        writeSeeds(root + "/profile_fuzzer", profileSeeds());
        writeSeeds(root + "/argument_fuzzer", argumentSeeds());
        writeSeeds(root + "/report_fuzzer", reportSeeds());
        writeSeeds(root + "/report_trace_fuzzer", traceReportSeeds());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kvfuzzseeds: %s\n", e.what());
        return 1;
    } catch (CKvToolException& e) {
        std::fprintf(stderr, "kvfuzzseeds: %s\n", e.toString());
        return 1;
    }
    return 0;
}
