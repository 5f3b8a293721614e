// Hosts down together. Outages of different hosts that overlap in time make an
// incident, and so do chains of them: A overlaps B and B overlaps C puts all
// three into one incident, though A and C never overlap. Two outages overlap
// when each began before the other ended, so an outage that lasted no time
// overlaps none; an outage still open lasts to the end of the history.
#ifndef KVINCIDENTS_H
#define KVINCIDENTS_H

#include <cstdint>
#include <vector>

#include "kvfleetgen.h"

namespace kvtrace {

struct Incident {
    std::uint64_t start;
    std::uint64_t end;
    std::vector<std::size_t> outages;  // indexes into the outages, in the order they began
    std::vector<std::size_t> hosts;    // in the order they first went down
    std::size_t longest;               // the longest outage, the first of equals
};

// Where an outage ends, an open one at the end of the history.
std::uint64_t endOf(const OutageSpan& outage, std::uint64_t historyEnd);

// The incidents of two hosts or more, in the order they began.
std::vector<Incident> findIncidents(const std::vector<OutageSpan>& outages, std::uint64_t historyEnd);

}  // namespace kvtrace

#endif
