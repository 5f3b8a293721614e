// A believable fleet in one trace: many hosts, each with polls, outages and
// link bounces of its own, and incidents that take several hosts down
// together. A quarter of the hosts only ever answer polls, so the monitor
// never writes a status change for them. The names and addresses hold the
// traps of matching by substring: web01 beside web010, 198.18.0.1 beside
// 198.18.0.10.
#ifndef KVFLEET_H
#define KVFLEET_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kvfleetgen.h"
#include "kvtracewriter.h"

namespace kvtrace {

// The addresses come from 198.18.0.0/15, set aside for tests, 250 a block.
constexpr std::uint64_t kMaxFleetHosts = 100000;

struct FleetOptions {
    std::uint64_t records = 200;
    std::uint64_t hosts = 20;
    std::uint64_t seed = 1;
    Timestamp start;
    std::uint64_t pollIntervalMs = 60000;
    // Outages per day of each host that changes state, on its own. Without
    // it they are so rare that outages of different hosts seldom overlap but
    // in the incidents.
    std::optional<std::uint64_t> outagesPerDay;
};

// The largest outagesPerDay for a poll interval: one outage every two polls.
std::uint64_t maxOutagesPerDay(std::uint64_t pollIntervalMs);

// count hosts, 1 to kMaxFleetHosts: every tenth host (the second, the
// twelfth, ...) is named as the one before it with a "0" added.
std::vector<Host> fleetHosts(std::uint64_t count);
// Whether a host of the fleet only ever answers polls.
bool isSteadyHost(std::size_t index);
FleetPlanOptions fleetPlan(const FleetOptions& options);

void writeFleet(const FleetOptions& options, const SampleOutput& output, const std::string& truthPath);

}  // namespace kvtrace

#endif
