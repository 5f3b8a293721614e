#include "kvincidentplan.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace kvtrace {

namespace {

// An incident is planned this many poll intervals before it starts.
constexpr std::uint64_t kLeadPolls = 3;
// The first incident starts within this many poll intervals, and each next
// one this many after the one before.
constexpr std::uint64_t kMinFirstPolls = 10;
constexpr std::uint64_t kMaxFirstPolls = 40;
constexpr std::uint64_t kMinSpacingPolls = 30;
constexpr std::uint64_t kMaxSpacingPolls = 90;
// Most incidents take a few hosts; one in eight takes up to a tenth of the
// fleet.
constexpr std::size_t kUsualMostHosts = 6;
constexpr std::size_t kLargestIncident = 50;
constexpr std::size_t kLongestChain = 5;

enum Shape : std::uint64_t { kTogether, kChain, kTwice, kShapes };

}  // namespace

IncidentPlanner::IncidentPlanner(std::vector<std::size_t> members, std::uint64_t pollIntervalMs, SplitMix64& random)
    : members_(std::move(members)), interval_(pollIntervalMs) {
    next_ = members_.size() < 2 ? std::numeric_limits<std::uint64_t>::max()
                                : random.between(kMinFirstPolls, kMaxFirstPolls) * interval_;
}

void IncidentPlanner::planDue(std::uint64_t now, std::vector<HostPlan>& plans, SplitMix64& random) {
    while (next_ != std::numeric_limits<std::uint64_t>::max() && now + kLeadPolls * interval_ >= next_) {
        planNext(plans, random);
        next_ += random.between(kMinSpacingPolls, kMaxSpacingPolls) * interval_;
    }
}

void IncidentPlanner::planNext(std::vector<HostPlan>& plans, SplitMix64& random) const {
    const auto shape = static_cast<Shape>(random.below(kShapes));
    std::size_t wanted = size(random);
    if (shape == kChain) {
        wanted = std::min(wanted, kLongestChain);
    }
    const std::vector<std::size_t> hosts = choose(plans, random, wanted);
    if (hosts.size() < 2) {
        return;  // too few hosts are free at that time
    }
    if (shape == kTogether) {
        together(hosts, plans, random);
    } else if (shape == kChain) {
        chain(hosts, plans, random);
    } else {
        twice(hosts, plans, random);
    }
}

std::size_t IncidentPlanner::size(SplitMix64& random) const {
    std::size_t most = kUsualMostHosts;
    if (random.below(8) == 0) {
        most = std::max(most, std::min(kLargestIncident, members_.size() / 10));
    }
    return static_cast<std::size_t>(random.between(2, std::min(most, members_.size())));
}

// Hosts already busy at the incident's start (in an outage of their own that
// reaches it) are passed over; a small fleet may give fewer than wanted.
std::vector<std::size_t> IncidentPlanner::choose(const std::vector<HostPlan>& plans, SplitMix64& random,
                                                 std::size_t wanted) const {
    std::vector<std::size_t> chosen;
    for (std::size_t tries = 0; tries < 4 * wanted && chosen.size() < wanted; ++tries) {
        const std::size_t host = members_[random.below(members_.size())];
        if (plans[host].horizon() + interval_ <= next_ &&
            std::find(chosen.begin(), chosen.end(), host) == chosen.end()) {
            chosen.push_back(host);
        }
    }
    return chosen;
}

// Every host goes down within two polls of the start and stays down at least
// three, so each overlaps every other.
void IncidentPlanner::together(const std::vector<std::size_t>& hosts, std::vector<HostPlan>& plans,
                               SplitMix64& random) const {
    for (std::size_t host : hosts) {
        const std::uint64_t down = next_ + random.below(2 * interval_);
        plans[host].force(down, down + random.between(3, 12) * interval_ + random.below(1000));
    }
}

// Each host goes down three polls after the one before and stays down four
// and a bit: it overlaps the host before and the one after, no other.
void IncidentPlanner::chain(const std::vector<std::size_t>& hosts, std::vector<HostPlan>& plans,
                            SplitMix64& random) const {
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        const std::uint64_t down = next_ + 3 * interval_ * i + random.below(500);
        plans[hosts[i]].force(down, down + 4 * interval_ + random.below(interval_ / 2));
    }
}

// The first host is down for fourteen polls; the second goes down and comes
// back twice within that; the others go down some time within it.
void IncidentPlanner::twice(const std::vector<std::size_t>& hosts, std::vector<HostPlan>& plans,
                            SplitMix64& random) const {
    plans[hosts[0]].force(next_, next_ + 14 * interval_ + random.below(1000));
    const std::uint64_t firstDown = next_ + interval_ + random.below(500);
    const std::uint64_t firstUp = firstDown + 2 * interval_ + random.below(500);
    plans[hosts[1]].force(firstDown, firstUp);
    plans[hosts[1]].force(firstUp + 2 * interval_, firstUp + 5 * interval_);
    for (std::size_t i = 2; i < hosts.size(); ++i) {
        const std::uint64_t down = next_ + random.below(10 * interval_);
        plans[hosts[i]].force(down, down + random.between(1, 3) * interval_ + random.below(1000));
    }
}

}  // namespace kvtrace
