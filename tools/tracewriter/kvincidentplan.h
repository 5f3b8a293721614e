// Incidents put into a fleet's history: now and then several hosts go down
// together. An incident takes one of three shapes, so that every way outages
// can chain into one incident occurs: hosts going down within two polls of
// each other; a chain in which each host overlaps only the next; and one long
// outage inside which another host goes down twice. Each incident is planned
// a few poll intervals before it starts, among the hosts whose plans do not
// reach that far yet.
#ifndef KVINCIDENTPLAN_H
#define KVINCIDENTPLAN_H

#include <cstdint>
#include <vector>

#include "kvhostplan.h"

namespace kvtrace {

class IncidentPlanner {
public:
    // members: the hosts that may take part, by their index in the plans.
    IncidentPlanner(std::vector<std::size_t> members, std::uint64_t pollIntervalMs, SplitMix64& random);
    // Puts the outages of every incident due by now into the hosts' plans.
    void planDue(std::uint64_t now, std::vector<HostPlan>& plans, SplitMix64& random);

private:
    void planNext(std::vector<HostPlan>& plans, SplitMix64& random) const;
    std::vector<std::size_t> choose(const std::vector<HostPlan>& plans, SplitMix64& random, std::size_t wanted) const;
    std::size_t size(SplitMix64& random) const;
    void together(const std::vector<std::size_t>& hosts, std::vector<HostPlan>& plans, SplitMix64& random) const;
    void chain(const std::vector<std::size_t>& hosts, std::vector<HostPlan>& plans, SplitMix64& random) const;
    void twice(const std::vector<std::size_t>& hosts, std::vector<HostPlan>& plans, SplitMix64& random) const;

    std::vector<std::size_t> members_;
    std::uint64_t interval_;
    std::uint64_t next_;  // when the next incident starts
};

}  // namespace kvtrace

#endif
