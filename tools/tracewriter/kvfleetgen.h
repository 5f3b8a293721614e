// The records of many hosts' histories, merged in time order into one trace:
// each host has a plan of its own (kvhostplan.h), and incidents, when asked
// for, put outages into several plans at once (kvincidentplan.h). The records
// are made one at a time, so a history of any length is streamed; what is
// kept grows with the hosts and the outages, not with the records. The same
// options always give the same records.
#ifndef KVFLEETGEN_H
#define KVFLEETGEN_H

#include <cstdint>
#include <functional>
#include <optional>
#include <queue>
#include <utility>
#include <vector>

#include "kvhostplan.h"
#include "kvincidentplan.h"
#include "kvtracewriter.h"

namespace kvtrace {

struct FleetHost {
    Host host;
    HostChances chances;
    bool inIncidents = false;  // may go down with others
};

struct FleetPlanOptions {
    std::vector<FleetHost> hosts;
    std::uint64_t seed = 1;
    Timestamp start;
    std::uint64_t pollIntervalMs = 60000;
    bool incidents = false;
};

// An outage as written: from the monitor's first DOWN of the host to its UP.
// Times are milliseconds after the start; an outage still open ends at its
// DOWN until an UP closes it.
struct OutageSpan {
    std::size_t host;
    std::uint64_t start;
    std::uint64_t end;
    bool ongoing;
};

class FleetGenerator {
public:
    explicit FleetGenerator(FleetPlanOptions options);
    Record next();
    // Every outage whose DOWN was made so far, in the order they began.
    const std::vector<OutageSpan>& outages() const { return outages_; }
    // The time of the first and of the latest record made.
    std::uint64_t firstAt() const { return firstAt_; }
    std::uint64_t lastAt() const { return lastAt_; }
    std::uint64_t records() const { return sequence_; }
    const FleetPlanOptions& options() const { return options_; }

private:
    using Due = std::pair<std::uint64_t, std::size_t>;  // a host's next record time, the host

    void note(std::size_t host, const PlannedRecord& planned);
    std::vector<std::size_t> incidentMembers() const;

    FleetPlanOptions options_;
    SplitMix64 random_;
    std::vector<HostPlan> plans_;
    // On equal times the host given first goes first.
    std::priority_queue<Due, std::vector<Due>, std::greater<Due>> due_;
    std::optional<IncidentPlanner> incidents_;
    std::vector<OutageSpan> outages_;
    std::vector<std::size_t> open_;  // per host: its open outage in outages_, or kNone
    std::uint64_t sequence_ = 0;
    std::uint64_t firstAt_ = 0;
    std::uint64_t lastAt_ = 0;
};

}  // namespace kvtrace

#endif
