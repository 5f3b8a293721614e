// Hosts down together. Two outages overlap when each began before the other
// ended, their times compared as instants: outages that only touch do not,
// and an outage that lasted no time overlaps none (nor one whose end a clock
// step without a zone put before its start: where it lay in time is not
// known). Overlaps chain: A overlapping B and B overlapping C make one
// incident of all three, though A and C never met. An incident holds two
// hosts or more; a host may be down more than once in one.
#ifndef KVLNRPTINCIDENTS_H
#define KVLNRPTINCIDENTS_H

#include <cstddef>
#include <utility>
#include <vector>

#include "kvlnrptfleet.h"
#include "kvlnrptmodel.h"

namespace kvreport {

// Every incident of the hosts, worst first: by the number of hosts, then the
// longer, then the earlier. O(n log n) in the outages of all hosts.
std::vector<Incident> findIncidents(const std::vector<HostFigures>& hosts);

const Period& outageAt(const std::vector<HostFigures>& hosts, const OutageRef& ref);

// Where an incident begins (its first outage's start) and ends (the end of
// the outage that ended last), and how long it lasted between the two
// instants.
const Moment& incidentStart(const std::vector<HostFigures>& hosts, const Incident& incident);
const Moment& incidentEnd(const std::vector<HostFigures>& hosts, const Incident& incident);
Millis incidentDuration(const std::vector<HostFigures>& hosts, const Incident& incident);

// The number of the incident that each outage belongs to, counted from 1 in
// the order of Fleet::incidents. Holds only the outages of incidents.
class IncidentNumbers {
public:
    explicit IncidentNumbers(const Fleet& fleet);
    // 0 when the outage belongs to no incident.
    std::size_t of(std::size_t host, std::size_t outage) const;

private:
    // Per host: (outage, number), sorted by outage.
    std::vector<std::vector<std::pair<std::size_t, std::size_t>>> byHost_;
};

}  // namespace kvreport

#endif
