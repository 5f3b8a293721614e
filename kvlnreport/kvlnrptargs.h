// The command line of kvlnreport.
#ifndef KVLNRPTARGS_H
#define KVLNRPTARGS_H

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "kvlnrptfleet.h"
#include "kvlnrptperiod.h"

namespace kvreport {

struct CommandLine {
    std::vector<std::string> inputs;
    std::string html;  // empty: no page
    std::string json;  // empty: no JSON
    std::string csv;   // empty: no CSV
    std::string tz;    // empty: times taken as written, without a zone
    // The period and the target asked for (kvlnrptperiod, kvlnrpttarget).
    PeriodRequest period;
    std::optional<Target> target;
    // The monitor's traces as the input instead of output files, and which
    // hosts to report and how.
    std::vector<std::string> traces;  // --trace, the older first
    bool live = false;                // --live: the live pair of the trace directory
    std::vector<std::string> hosts;   // --host, each an address or a name; none: every host
    std::string assume;               // --assume: "up" or "unknown"; empty: unknown
    bool help = false;
    bool version = false;
};

// what() is the message printed before the usage text.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

extern const char kUsage[];

// Options come anywhere before "--"; after it every argument is an input.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

}  // namespace kvreport

#endif
