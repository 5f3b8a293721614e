// A believable monitoring history, for trying kvlnreport and for testing it
// against the truth: per host, polls at a steady interval, outages of seeded
// random length framed by a status change down and one up (with the monitor
// repeating DOWN now and then), link traps around some outages, and automatic
// recoveries (kvhostplan.h). The outages put in are kept, so that a test can
// compare what a report finds with what happened. The same options always
// give the same bytes.
#ifndef KVHISTORY_H
#define KVHISTORY_H

#include <cstdint>
#include <string>
#include <vector>

#include "kvfleetgen.h"
#include "kvtracewriter.h"

namespace kvtrace {

struct HistoryOptions {
    std::uint64_t records = 200;
    std::vector<Host> hosts = defaultHosts();
    std::uint64_t seed = 1;
    Timestamp start;
    std::uint64_t pollIntervalMs = 60000;
};

// How the hosts of a history behave: each alike, and no incidents.
FleetPlanOptions historyPlan(const HistoryOptions& options);

// The outages written, one a line "host,start,end", in the order they began;
// end "ongoing" for one still open.
std::string renderTruth(const FleetGenerator& generator);

void writeHistory(const HistoryOptions& options, const SampleOutput& output, const std::string& truthPath);

}  // namespace kvtrace

#endif
