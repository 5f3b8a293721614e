/*
 * Merges the hosts' plans into one stream of records in time order. The constructor spreads each
 * host's first poll over the interval, plans one cycle per host and queues each host's earliest
 * record. Each next() takes the earliest due record and lets the incident planner put in outages
 * ahead of that time. It then stamps the record, notes any status change, and refills and requeues
 * the host's plan. note() keeps the outage spans that the truth writers read.
 */
#include "kvfleetgen.h"

#include <limits>
#include <stdexcept>

namespace kvtrace {

namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

}  // namespace

FleetGenerator::FleetGenerator(FleetPlanOptions options)
    : options_(std::move(options)), random_(options_.seed), open_(options_.hosts.size(), kNone) {
    if (options_.hosts.empty() || options_.pollIntervalMs == 0) {
        throw std::invalid_argument("a history needs a host and a poll interval");
    }
    // Hosts are polled in turn, spread over the interval.
    const std::size_t count = options_.hosts.size();
    plans_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Host i's first poll lies at i/count of the interval plus under a second of jitter; 4
        // hosts at 60000 ms start near 0, 15000, 30000 and 45000.
        plans_.emplace_back(options_.hosts[i].host, options_.pollIntervalMs * i / count + random_.below(1000),
                            options_.pollIntervalMs, options_.hosts[i].chances);
    }
    for (std::size_t i = 0; i < count; ++i) {
        plans_[i].planCycle(random_, sequence_);
        due_.push({plans_[i].front().at, i});
    }
    if (options_.incidents) {
        incidents_.emplace(incidentMembers(), options_.pollIntervalMs, random_);
    }
}

std::vector<std::size_t> FleetGenerator::incidentMembers() const {
    std::vector<std::size_t> members;
    for (std::size_t i = 0; i < options_.hosts.size(); ++i) {
        if (options_.hosts[i].inIncidents) {
            members.push_back(i);
        }
    }
    return members;
}

Record FleetGenerator::next() {
    const std::size_t host = due_.top().second;
    due_.pop();
    HostPlan& plan = plans_[host];
    PlannedRecord planned = plan.pop();
    if (incidents_) {
        // Runs before this host's plan is refilled below, so an incident may force outages into it
        // first.
        incidents_->planDue(planned.at, plans_, random_);
    }
    Record record;
    // The marker runs from 1 to 0xFFFFFFFF and is never 0; sequence 0 gives 1.
    record.marker = static_cast<std::uint32_t>(sequence_ % 0xFFFFFFFFu) + 1;
    record.word08 = static_cast<std::uint32_t>(sequence_);
    record.timestamp = addMilliseconds(options_.start, planned.at);
    note(host, planned);
    record.text = std::move(planned.text);
    ++sequence_;
    if (plan.empty()) {
        plan.planCycle(random_, sequence_);
    }
    due_.push({plan.front().at, host});
    return record;
}

void FleetGenerator::note(std::size_t host, const PlannedRecord& planned) {
    if (sequence_ == 0) {
        firstAt_ = planned.at;
    }
    lastAt_ = planned.at;
    // Only a DOWN with no outage open starts one; a repeated DOWN, or an UP with nothing open,
    // changes nothing.
    if (planned.change == StatusChange::Down && open_[host] == kNone) {
        open_[host] = outages_.size();
        outages_.push_back({host, planned.at, planned.at, true});
    } else if (planned.change == StatusChange::Up && open_[host] != kNone) {
        OutageSpan& outage = outages_[open_[host]];
        outage.end = planned.at;
        outage.ongoing = false;
        open_[host] = kNone;
    }
}

}  // namespace kvtrace
