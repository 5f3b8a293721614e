// An availability target (--target): read from the command line, shown, and
// judged per host by its error budget (budgetOf, kvlnrptfleet).
#ifndef KVLNRPTTARGET_H
#define KVLNRPTTARGET_H

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "kvlnrptfleet.h"

namespace kvreport {

// A percentage above 0 and at most 100 with at most four decimals ("99.9",
// "99.95", "100"), digits and one "." only; nothing for any other text.
std::optional<Target> parseTarget(const std::string& text);

// "99.9 %"
std::string targetText(const Target& target);

// "met: down 00:00:10.000 of 00:01:26.400 allowed, 00:01:16.400 left", or
// missed and by how much, or why a host is not judged.
std::string budgetText(const HostFigures& host, const Target& target);
// The same in short, for a ranking: "met, 00:01:16.400 left".
std::string budgetBrief(const HostFigures& host, const Target& target);

struct TargetTally {
    std::size_t met = 0, missed = 0, unobserved = 0;
};
TargetTally tallyOf(const std::vector<HostFigures>& hosts, const Target& target);
// Whether a host missed the fleet's target; none did when there is none.
bool anyMissed(const Fleet& fleet);

// "99.9 %: 1 host missed it, 2 met it, 1 not judged (status never observed)"
std::string tallyText(const std::vector<HostFigures>& hosts, const Target& target);

}  // namespace kvreport

#endif
