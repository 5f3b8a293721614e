/*
 * Sorts a fleet's hosts into the rows a drawing shows. Each host with an outage gets its own lane,
 * in rankByDownTime order. Hosts with no outage go into at most three folded groups by kind; each
 * group keeps input order and is dropped when empty. The text helpers then word one group's line.
 */
#include "kvlnrptfold.h"

#include "kvlnrpttext.h"

namespace kvreport {

namespace {

// A host never observed is unknown throughout; else some unknown time makes it unknown at first;
// else it was up throughout.
FoldedHosts::Kind kindOf(const HostFigures& host) {
    return host.observed() == 0 ? FoldedHosts::UNKNOWN_THROUGHOUT
           : host.unknown > 0   ? FoldedHosts::UNKNOWN_AT_FIRST
                                : FoldedHosts::UP_THROUGHOUT;
}

}  // namespace

FleetRows fleetRows(const std::vector<HostFigures>& hosts) {
    FleetRows rows;
    for (const HostFigures* host : rankByDownTime(hosts)) {
        if (!host->outages.empty()) {
            rows.lanes.push_back(static_cast<std::size_t>(host - hosts.data()));
        }
    }
    // The loop order fixes folded's order to that of Kind.
    for (const FoldedHosts::Kind kind :
         {FoldedHosts::UP_THROUGHOUT, FoldedHosts::UNKNOWN_AT_FIRST, FoldedHosts::UNKNOWN_THROUGHOUT}) {
        FoldedHosts folded{kind, {}};
        for (std::size_t i = 0; i < hosts.size(); ++i) {
            if (hosts[i].outages.empty() && kindOf(hosts[i]) == kind) {
                folded.hosts.push_back(i);
            }
        }
        if (!folded.hosts.empty()) {
            rows.folded.push_back(std::move(folded));
        }
    }
    return rows;
}

const char* foldedKindText(FoldedHosts::Kind kind, std::size_t count) {
    switch (kind) {
    case FoldedHosts::UP_THROUGHOUT:
        return "up throughout";
    case FoldedHosts::UNKNOWN_AT_FIRST:
        return count == 1 ? "never down, its status unknown at first" : "never down, their status unknown at first";
    case FoldedHosts::UNKNOWN_THROUGHOUT:
        // The break falls through to the return below, so any other value gets this text too.
        break;
    }
    return "of unknown status throughout (no UP or DOWN)";
}

std::string foldedText(const FoldedHosts& folded) {
    const std::size_t count = folded.hosts.size();
    return plural(count, "host", "hosts") + " " + foldedKindText(folded.kind, count);
}

}  // namespace kvreport
