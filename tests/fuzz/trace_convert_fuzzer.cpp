// Any bytes as a host-monitor trace file, converted into a work CSV. The
// first byte chooses the file kind (which only changes message wording), the
// opening mode, and whether the same converter converts the file a second
// time, appending, as a run does with its two staged copies.
//
// Besides what the sanitizers catch, every work CSV written must keep its
// form, since the host filter trusts it: lines end in a line feed, are at most
// 1023 bytes, hold no carriage return, and a record line has exactly ten
// commas (fewer only when it was cut at the line limit). A failure must carry
// the message that the driver shows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "corekiterr.h"
#include "fuzzsupport.h"
#include "kvlnscantrc.h"

namespace {

const char kTarget[] = "trace_convert_fuzzer";
const std::size_t kLineLimit = 1023;  // line feed included
const long kColumnCommas = 10;        // ten columns, each closed by a comma

void checkRecordLine(const std::string& line) {
    if (line.size() > kLineLimit) {
        kvfuzz::fail(kTarget, "a work CSV line is longer than 1023 bytes");
    }
    long commas = 0;
    for (char c : line) {
        commas += c == ',';
    }
    bool cut = line.size() == kLineLimit;
    if (commas > kColumnCommas || (!cut && commas != kColumnCommas) || commas < kColumnCommas - 1) {
        kvfuzz::fail(kTarget, "a work CSV record line has " + std::to_string(commas) + " commas: " + line);
    }
}

// Each conversion that opened the CSV wrote one empty line, then its records.
void checkCsv(const std::string& csv, int conversions, int records, bool countsKnown) {
    if (csv.find('\r') != std::string::npos) {
        kvfuzz::fail(kTarget, "the work CSV holds a carriage return");
    }
    int emptyLines = 0;
    int recordLines = 0;
    for (const std::string& line : kvfuzz::lines(csv)) {
        if (line.back() != '\n') {
            kvfuzz::fail(kTarget, "a work CSV line does not end in a line feed");
        }
        if (line == "\n") {
            ++emptyLines;
        } else {
            checkRecordLine(line);
            ++recordLines;
        }
    }
    if (countsKnown && (emptyLines != conversions || recordLines != records)) {
        kvfuzz::fail(kTarget, "the work CSV does not hold what the conversions reported");
    }
}

struct Outcome {
    int conversions = 0;
    int records = 0;
    bool failed = false;
};

void convert(CKvTraceConverter& converter, int kind, const std::string& trace, const std::string& csv, bool append,
             Outcome& outcome) {
    try {
        int written = converter.convertCSV(kind, trace.c_str(), csv.c_str(), append);
        if (written < 0) {
            kvfuzz::fail(kTarget, "an existing regular trace file was taken for a missing one");
        }
        ++outcome.conversions;
        outcome.records += written;
    } catch (CKvToolException& e) {
        outcome.failed = true;
        if (e.getMessage() == nullptr || e.getMessage()[0] == '\0') {
            kvfuzz::fail(kTarget, std::string("a conversion failure without a message: ") + e.toString());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    unsigned char control = 0;
    std::vector<std::string> pieces;
    if (!kvfuzz::cutInput(data, size, 1, control, pieces)) {
        return 0;
    }
    const int kind = control & kvfuzz::CONVERT_KIND_MASK;
    kvtest::TempDir dir(kvfuzz::workDir());
    const std::string trace = dir.newFile(pieces[0]);
    const std::string csv = dir.newFile("");
    Outcome outcome;
    {
        CKvTraceConverter converter;
        convert(converter, kind, trace, csv, (control & kvfuzz::CONVERT_APPEND) != 0, outcome);
        if ((control & kvfuzz::CONVERT_TWICE) != 0) {
            convert(converter, kind, trace, csv, true, outcome);
        }
    }
    checkCsv(kvtest::readFile(csv), outcome.conversions, outcome.records, !outcome.failed);
    return 0;
}
