#include "kvincidents.h"

#include <algorithm>
#include <numeric>

namespace kvtrace {

namespace {

std::vector<std::size_t> byStart(const std::vector<OutageSpan>& outages) {
    std::vector<std::size_t> order(outages.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&outages](std::size_t a, std::size_t b) { return outages[a].start < outages[b].start; });
    return order;
}

// Fills in the hosts and the longest outage of a group of outages.
Incident describe(std::vector<std::size_t> group, const std::vector<OutageSpan>& outages, std::uint64_t end,
                  std::uint64_t historyEnd) {
    Incident incident{outages[group.front()].start, end, std::move(group), {}, 0};
    incident.longest = incident.outages.front();
    for (std::size_t index : incident.outages) {
        const OutageSpan& outage = outages[index];
        if (std::find(incident.hosts.begin(), incident.hosts.end(), outage.host) == incident.hosts.end()) {
            incident.hosts.push_back(outage.host);
        }
        const OutageSpan& longest = outages[incident.longest];
        if (endOf(outage, historyEnd) - outage.start > endOf(longest, historyEnd) - longest.start) {
            incident.longest = index;
        }
    }
    return incident;
}

}  // namespace

std::uint64_t endOf(const OutageSpan& outage, std::uint64_t historyEnd) {
    return outage.ongoing ? historyEnd : outage.end;
}

// Taken in the order they began, an outage joins the group before it when it
// began before every outage of that group had ended: then it overlaps the one
// that ends last. A host's own outages
// never overlap, so a group of two outages or more holds two hosts or more.
std::vector<Incident> findIncidents(const std::vector<OutageSpan>& outages, std::uint64_t historyEnd) {
    std::vector<Incident> incidents;
    std::vector<std::size_t> group;
    std::uint64_t groupEnd = 0;
    for (std::size_t index : byStart(outages)) {
        const OutageSpan& outage = outages[index];
        if (endOf(outage, historyEnd) == outage.start) {
            continue;  // a DOWN that is the last record: it lasted no time
        }
        if (!group.empty() && outage.start >= groupEnd) {
            if (group.size() >= 2) {
                incidents.push_back(describe(std::move(group), outages, groupEnd, historyEnd));
            }
            group.clear();
        }
        groupEnd = group.empty() ? endOf(outage, historyEnd) : std::max(groupEnd, endOf(outage, historyEnd));
        group.push_back(index);
    }
    if (group.size() >= 2) {
        incidents.push_back(describe(std::move(group), outages, groupEnd, historyEnd));
    }
    return incidents;
}

}  // namespace kvtrace
