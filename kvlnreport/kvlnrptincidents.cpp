#include "kvlnrptincidents.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace kvreport {

namespace {

// An outage as a stretch of instants.
struct Span {
    Millis start, end;
    OutageRef ref;
};

// The outages that lasted some time, in the order they began (of equal
// starts, in the order of the hosts and of their outages).
std::vector<Span> spansByStart(const std::vector<HostFigures>& hosts) {
    std::vector<Span> spans;
    for (std::size_t host = 0; host < hosts.size(); ++host) {
        const Periods& outages = hosts[host].outages;
        for (std::size_t outage = 0; outage < outages.size(); ++outage) {
            const Millis start = outages[outage].start.instant, end = outages[outage].end.instant;
            if (end > start) {
                spans.push_back({start, end, {host, outage}});
            }
        }
    }
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
        return std::tie(a.start, a.ref.host, a.ref.outage) < std::tie(b.start, b.ref.host, b.ref.outage);
    });
    return spans;
}

// Groups of overlapping outages made into incidents. Which hosts a group
// holds is told by marking each host with the number of the last group it
// was seen in, so that a group costs its outages and no more.
class GroupReader {
public:
    explicit GroupReader(const std::vector<HostFigures>& hosts) : hosts_(hosts), seenIn_(hosts.size(), 0) {}

    // A group in the order its outages began: an incident when it holds
    // outages of two hosts or more. A host's own outages overlap only across
    // a clock step, so a group of many outages may still be of one host.
    void add(const std::vector<Span>& group) {
        ++groups_;
        Incident incident;
        incident.last = incident.longest = group.front().ref;
        Millis lastEnd = group.front().end;
        for (const Span& span : group) {
            incident.outages.push_back(span.ref);
            if (seenIn_[span.ref.host] != groups_) {
                seenIn_[span.ref.host] = groups_;
                incident.hosts.push_back(span.ref.host);
            }
            if (span.end > lastEnd) {
                lastEnd = span.end;
                incident.last = span.ref;
            }
            if (outageAt(hosts_, span.ref).duration() > outageAt(hosts_, incident.longest).duration()) {
                incident.longest = span.ref;
            }
        }
        if (incident.hosts.size() >= 2) {
            incidents_.push_back(std::move(incident));
        }
    }

    std::vector<Incident> take() { return std::move(incidents_); }

private:
    const std::vector<HostFigures>& hosts_;
    std::vector<std::size_t> seenIn_;
    std::size_t groups_ = 0;
    std::vector<Incident> incidents_;
};

void sortWorstFirst(const std::vector<HostFigures>& hosts, std::vector<Incident>& incidents) {
    std::stable_sort(incidents.begin(), incidents.end(), [&hosts](const Incident& a, const Incident& b) {
        if (a.hosts.size() != b.hosts.size()) {
            return a.hosts.size() > b.hosts.size();
        }
        const Millis aLength = incidentDuration(hosts, a), bLength = incidentDuration(hosts, b);
        if (aLength != bLength) {
            return aLength > bLength;
        }
        return incidentStart(hosts, a).instant < incidentStart(hosts, b).instant;
    });
}

}  // namespace

// Taken in the order they began, an outage overlaps some outage of the group
// before it exactly when it began before the latest end in that group: then
// it overlaps the outage that ends last. Else the group is closed.
std::vector<Incident> findIncidents(const std::vector<HostFigures>& hosts) {
    GroupReader reader(hosts);
    std::vector<Span> group;
    Millis groupEnd = 0;
    for (const Span& span : spansByStart(hosts)) {
        if (!group.empty() && span.start >= groupEnd) {
            reader.add(group);
            group.clear();
        }
        groupEnd = group.empty() ? span.end : std::max(groupEnd, span.end);
        group.push_back(span);
    }
    if (!group.empty()) {
        reader.add(group);
    }
    std::vector<Incident> incidents = reader.take();
    sortWorstFirst(hosts, incidents);
    return incidents;
}

const Period& outageAt(const std::vector<HostFigures>& hosts, const OutageRef& ref) {
    return hosts[ref.host].outages[ref.outage];
}

const Moment& incidentStart(const std::vector<HostFigures>& hosts, const Incident& incident) {
    return outageAt(hosts, incident.outages.front()).start;
}

const Moment& incidentEnd(const std::vector<HostFigures>& hosts, const Incident& incident) {
    return outageAt(hosts, incident.last).end;
}

Millis incidentDuration(const std::vector<HostFigures>& hosts, const Incident& incident) {
    return incidentEnd(hosts, incident).instant - incidentStart(hosts, incident).instant;
}

IncidentNumbers::IncidentNumbers(const Fleet& fleet) : byHost_(fleet.hosts.size()) {
    for (std::size_t i = 0; i < fleet.incidents.size(); ++i) {
        for (const OutageRef& ref : fleet.incidents[i].outages) {
            byHost_[ref.host].emplace_back(ref.outage, i + 1);
        }
    }
    for (auto& numbers : byHost_) {
        std::sort(numbers.begin(), numbers.end());
    }
}

std::size_t IncidentNumbers::of(std::size_t host, std::size_t outage) const {
    const auto& numbers = byHost_[host];
    const auto found = std::lower_bound(numbers.begin(), numbers.end(), std::make_pair(outage, std::size_t{0}));
    return found != numbers.end() && found->first == outage ? found->second : 0;
}

}  // namespace kvreport
