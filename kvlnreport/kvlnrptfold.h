// The hosts of a fleet as its drawings line them up: a line of its own for
// each host that had an outage, worst first, and the hosts that never went
// down folded into one line per kind ("37 hosts up throughout"), so that a
// thousand healthy hosts take three lines, not a thousand.
#ifndef KVLNRPTFOLD_H
#define KVLNRPTFOLD_H

#include <cstddef>
#include <string>
#include <vector>

#include "kvlnrptmodel.h"

namespace kvreport {

struct FoldedHosts {
    enum Kind { UP_THROUGHOUT, UNKNOWN_AT_FIRST, UNKNOWN_THROUGHOUT };
    Kind kind;
    std::vector<std::size_t> hosts;  // indexes into the hosts, in input order
};

struct FleetRows {
    std::vector<std::size_t> lanes;   // indexes into the hosts, worst first
    std::vector<FoldedHosts> folded;  // the kinds that hold a host, in the order of Kind
};

FleetRows fleetRows(const std::vector<HostFigures>& hosts);

// "37 hosts up throughout", "1 host never down, its status unknown at first".
std::string foldedText(const FoldedHosts& folded);
// "up throughout": what the hosts of a kind have in common.
const char* foldedKindText(FoldedHosts::Kind kind, std::size_t count);

}  // namespace kvreport

#endif
