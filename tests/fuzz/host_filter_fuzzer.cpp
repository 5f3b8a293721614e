// Any bytes as a work-CSV-form file, filtered for a host whose address and
// name come from the input, with or without a settings file "kvlnscan.ini"
// beside it. First byte: FilterControl (settings file present; -d, -m, -i,
// -t, -v given). Then the settings file, the -a, -h and -m values and the
// CSV, cut at kPieceSeparator. A value that begins with "-" or is blank is
// refused and the others are trimmed, as the command line check does.
//
// Settings problems are warnings and the run goes on, as in the command. A
// written output file must keep its layout: two header lines, the second a
// row of "-" as long as the first, then one line per record reported, each
// at most 1023 bytes and closed by "," and a line feed unless it was cut.
// Line 1 begins with the first fields of the CSV's second and last lines as
// the frame reads lines: pieces of at most 1022 bytes, each ending at a line
// feed or where the piece is full, and seen up to a NUL byte. The filter finds
// the last line by searching back from the end; this reads every piece.
// Without a settings file and without optional options the records are event
// lines: the date-time, one of the event texts with its bracketed name, and
// nothing else, since only records that show an event are written so.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "corekiterr.h"
#include "fuzzsupport.h"
#include "kvlnscan.h"
#include "kvlnscanfltr.h"
#include "kvoptiontable.h"

namespace {

const char kTarget[] = "host_filter_fuzzer";
const char kSettingsName[] = "kvlnscan.ini";
const std::size_t kLineLimit = 1023;  // line feed included

// A value as the command line check passes it on, or empty when it would
// have been refused.
std::string optionValue(const std::string& piece) {
    std::string value(piece.c_str());  // an argument ends at its first NUL
    std::size_t first = value.find_first_not_of(" \t");
    if (first == std::string::npos || value[0] == '-') {
        return "";
    }
    return value.substr(first, value.find_last_not_of(" \t") - first + 1);
}

const std::size_t kPieceLimit = 1022;  // what one read of a line gives at most

// The first field of a piece, as the header takes it: trimmed of blanks and
// tabs, without line feeds, up to the first comma.
std::string firstField(const std::string& piece) {
    std::string field(piece.c_str());
    std::size_t first = field.find_first_not_of(" \t");
    std::size_t last = field.find_last_not_of(" \t");
    field = first == std::string::npos ? "" : field.substr(first, last - first + 1);
    field.erase(std::remove(field.begin(), field.end(), '\n'), field.end());
    return field.substr(0, field.find(','));
}

// "from [FROM] to [TO]" of the input read piece by piece from its start.
std::string expectedTimeRange(const std::string& input) {
    std::vector<std::string> pieces;
    for (std::size_t start = 0; start < input.size();) {
        std::size_t feed = input.find('\n', start);
        std::size_t end = feed == std::string::npos ? input.size() : feed + 1;
        end = std::min(end, start + kPieceLimit);
        pieces.push_back(input.substr(start, end - start));
        start = end;
    }
    std::string from = pieces.size() > 1 ? firstField(pieces[1]) : "";
    std::string to = pieces.empty() ? "" : firstField(pieces.back());
    return "from [" + from + "] to [" + to + "]";
}

// Line 1 is cut at 1022 characters; what it holds must match as far as it goes.
void checkTimeRange(const std::string& header, const std::string& input) {
    const std::string expected = expectedTimeRange(input);
    const std::string text = header.substr(0, header.size() - 1);
    const std::size_t compared = std::min(expected.size(), text.size());
    if ((text.size() < kPieceLimit && text.size() < expected.size()) ||
        text.compare(0, compared, expected, 0, compared) != 0) {
        kvfuzz::fail(kTarget, "header line 1 [" + text + "] does not begin with [" + expected + "]");
    }
}

const char* const kEventLabels[] = {"ICMP SEND     [", "UP            [", "DOWN          [",
                                    "DOWN -> UP    [", "UP -> DOWN    [", "AUTO RECOVERY ["};

bool isEventLine(const std::string& line) {
    std::size_t comma = line.find(',');
    if (comma == std::string::npos || line.find(',', comma + 1) != line.size() - 2 ||
        line.compare(line.size() - 3, 3, "],\n") != 0) {
        return false;
    }
    for (const char* label : kEventLabels) {
        if (line.compare(comma + 1, std::strlen(label), label) == 0) {
            return true;
        }
    }
    return false;
}

void checkOutput(const std::string& output, const std::string& input, int records, bool eventLines) {
    std::vector<std::string> all = kvfuzz::lines(output);
    if (all.size() != static_cast<std::size_t>(records) + 2) {
        kvfuzz::fail(kTarget, "the output does not hold two header lines and the records reported");
    }
    for (const std::string& line : all) {
        if (line.back() != '\n' || line.size() > kLineLimit) {
            kvfuzz::fail(kTarget, "an output line is not ended or is longer than 1023 bytes: " + line);
        }
    }
    if (all[0].compare(0, 6, "from [") != 0 || all[1] != std::string(all[0].size() - 1, '-') + "\n") {
        kvfuzz::fail(kTarget, "the output header is malformed");
    }
    checkTimeRange(all[0], input);
    for (std::size_t i = 2; i < all.size(); ++i) {
        const std::string& line = all[i];
        if (line.size() == kLineLimit) {
            continue;  // cut at the line limit: its end is gone
        }
        if (line.compare(line.size() - 2, 2, ",\n") != 0) {
            kvfuzz::fail(kTarget, "a record line is not closed by a comma: " + line);
        }
        if (eventLines && !isEventLine(line)) {
            kvfuzz::fail(kTarget, "a record line of the event form is malformed: " + line);
        }
    }
}

void initializeFilter(CKvHostTraceFilter& filter, const std::string& dir, kvtest::OptionTable& options) {
    try {
        filter.initialize(dir.c_str(), options.rows());
    } catch (CKvToolException& e) {
        // A settings warning leaves the filter usable; anything else is a fault.
        if (e.getType() != CKvToolException::DEFAULT || e.getMessage()[0] == '\0') {
            kvfuzz::fail(kTarget, std::string("initialize failed: ") + e.toString());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    unsigned char control = 0;
    std::vector<std::string> pieces;
    if (!kvfuzz::cutInput(data, size, kvfuzz::FILTER_PIECES, control, pieces)) {
        return 0;
    }
    const std::string address = optionValue(pieces[kvfuzz::FILTER_PIECE_ADDRESS]);
    const std::string host = optionValue(pieces[kvfuzz::FILTER_PIECE_HOST]);
    const std::string mode = optionValue(pieces[kvfuzz::FILTER_PIECE_MODE]);
    if (address.empty() || host.empty() || ((control & kvfuzz::FILTER_OPTION_M) != 0 && mode.empty())) {
        return 0;
    }

    kvtest::TempDir dir(kvfuzz::workDir());
    if ((control & kvfuzz::FILTER_SETTINGS) != 0) {
        dir.putFile(kSettingsName, pieces[kvfuzz::FILTER_PIECE_SETTINGS]);
    }
    const std::string input = dir.newFile(pieces[kvfuzz::FILTER_PIECE_CSV]);
    const std::string output = dir.newFile("");

    kvtest::OptionTable options;
    options.give(OPTION_A, address.c_str());
    options.give(OPTION_H, host.c_str());
    options.give(OPTION_O, output.substr(dir.path().size() + 1).c_str());
    const struct {
        unsigned char flag;
        OptionRow row;
        std::string value;
    } optional[] = {{kvfuzz::FILTER_OPTION_I, OPTION_I, input},
                    {kvfuzz::FILTER_OPTION_T, OPTION_T, input},
                    {kvfuzz::FILTER_OPTION_M, OPTION_M, mode},
                    {kvfuzz::FILTER_OPTION_D, OPTION_D, ""},
                    {kvfuzz::FILTER_OPTION_V, OPTION_V, ""}};
    for (const auto& option : optional) {
        if ((control & option.flag) != 0) {
            options.give(option.row, option.value.c_str());
        }
    }

    CKvHostTraceFilter filter;
    initializeFilter(filter, dir.path() + "/", options);
    int records = 0;
    try {
        records = filter.execute(input.c_str(), output.c_str());
    } catch (CKvToolException&) {
        return 0;  // a refused input (a CR LF line, for one) is reported, not a fault
    }
    const bool eventLines =
        (control & (kvfuzz::FILTER_SETTINGS | kvfuzz::FILTER_OPTION_D | kvfuzz::FILTER_OPTION_M |
                    kvfuzz::FILTER_OPTION_I | kvfuzz::FILTER_OPTION_T | kvfuzz::FILTER_OPTION_V)) == 0;
    checkOutput(kvtest::readFile(output), pieces[kvfuzz::FILTER_PIECE_CSV], records, eventLines);
    return 0;
}
