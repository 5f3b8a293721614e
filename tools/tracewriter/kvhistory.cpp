#include "kvhistory.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <utility>

namespace kvtrace {

namespace {

constexpr std::size_t kNoOutage = std::numeric_limits<std::size_t>::max();
// Chances per poll of an answered host, in thousandths.
constexpr std::uint64_t kOutagePerMille = 15;
constexpr std::uint64_t kAutoRecoveryPerMille = 10;
// Outages last this many poll intervals, plus up to one more.
constexpr std::uint64_t kMinOutagePolls = 1;
constexpr std::uint64_t kMaxOutagePolls = 12;

std::string hostTag(const Host& host) { return host.name + "(" + host.address + ")"; }

std::string trapText(const Host& host, const char* event, const char* ar) {
    return std::string("[T] - ") + event + ": " + host.name + " " + host.address + "( ifIndex=2 ) [AR=" + ar +
           "] trap from agent";
}

}  // namespace

std::string formatTime(const Timestamp& time) {
    char text[64];
    std::snprintf(text, sizeof(text), "%04u/%02u/%02u %02u:%02u:%02u:%03u", time.year, time.month, time.day, time.hour,
                  time.minute, time.second, time.millisecond);
    return text;
}

HistoryGenerator::HistoryGenerator(HistoryOptions options)
    : options_(std::move(options)), random_(options_.seed), plans_(options_.hosts.size()) {
    if (options_.hosts.empty() || options_.pollIntervalMs == 0) {
        throw std::invalid_argument("a history needs a host and a poll interval");
    }
    // Hosts are polled in turn, spread over the interval.
    for (std::size_t i = 0; i < plans_.size(); ++i) {
        plans_[i].nextPoll = options_.pollIntervalMs * i / plans_.size() + random_.below(1000);
    }
}

std::string HistoryGenerator::pollText(const Host& host, bool answered) {
    const std::string head = "ICMP: " + hostTag(host) + ": echo request seq=" + std::to_string(sequence_ % 65536);
    return answered ? head + " size=64 ttl=64" : head + " timed out after 1000 ms";
}

// The next poll of a host, and what it starts: mostly nothing, now and then
// an outage or an automatic recovery.
void HistoryGenerator::planCycle(std::size_t host) {
    HostPlan& plan = plans_[host];
    const std::uint64_t at = plan.nextPoll;
    plan.nextPoll += options_.pollIntervalMs;
    const std::uint64_t roll = random_.below(1000);
    if (roll < kOutagePerMille) {
        planOutage(host, at);
        return;
    }
    plan.queue.push_back({at, pollText(options_.hosts[host], true), kNoOutage, false});
    if (roll < kOutagePerMille + kAutoRecoveryPerMille) {
        planAutoRecovery(host, at);
    }
}

void HistoryGenerator::planOutage(std::size_t host, std::uint64_t at) {
    const Host& name = options_.hosts[host];
    HostPlan& plan = plans_[host];
    const bool traps = random_.below(2) == 0;
    const std::uint64_t polls = random_.between(kMinOutagePolls, kMaxOutagePolls);
    const std::uint64_t downAt = at + 200 + random_.below(300);
    const std::uint64_t upAt = plan.nextPoll + (polls - 1) * options_.pollIntervalMs + random_.below(1000);
    const std::size_t outage = outages_.size();
    outages_.push_back({name.name, addMilliseconds(options_.start, downAt), {}, true});
    begun_.push_back(false);

    plan.queue.push_back({at, pollText(name, false), kNoOutage, false});
    if (traps) {
        plan.queue.push_back({at + 100, trapText(name, "linkDown", "F"), kNoOutage, false});
    }
    plan.queue.push_back({downAt, "[C] DOWN : " + hostTag(name) + ": no answer for 3 polls", outage, false});
    for (std::uint64_t poll = 0; poll < polls; ++poll) {
        const std::uint64_t pollAt = plan.nextPoll;
        plan.nextPoll += options_.pollIntervalMs;
        if (pollAt >= upAt) {
            break;
        }
        plan.queue.push_back({pollAt, pollText(name, false), kNoOutage, false});
        // The monitor says again what it knows; that starts no new outage.
        if (random_.below(5) == 0 && pollAt + 50 < upAt) {
            plan.queue.push_back({pollAt + 50, "[C] DOWN : " + hostTag(name) + ": still no answer", kNoOutage, false});
        }
    }
    plan.queue.push_back({upAt,
                          "[C] UP : " + hostTag(name) + ": status changed by poll, down for " +
                              std::to_string((upAt - downAt) / 1000) + " s",
                          outage, true});
    if (traps) {
        plan.queue.push_back({upAt + 150, trapText(name, "linkUp", "F"), kNoOutage, false});
    }
    plan.nextPoll = std::max(plan.nextPoll, upAt + 1000);
}

void HistoryGenerator::planAutoRecovery(std::size_t host, std::uint64_t at) {
    const char* event = random_.below(2) == 0 ? "linkDown" : "linkUp";
    plans_[host].queue.push_back({at + 300, trapText(options_.hosts[host], event, "T:2"), kNoOutage, false});
}

std::size_t HistoryGenerator::earliestHost() {
    std::size_t earliest = 0;
    for (std::size_t i = 0; i < plans_.size(); ++i) {
        if (plans_[i].queue.empty()) {
            planCycle(i);
        }
        if (plans_[i].queue.front().at < plans_[earliest].queue.front().at) {
            earliest = i;
        }
    }
    return earliest;
}

Record HistoryGenerator::next() {
    HostPlan& plan = plans_[earliestHost()];
    Planned planned = std::move(plan.queue.front());
    plan.queue.pop_front();
    Record record;
    record.marker = static_cast<std::uint32_t>(sequence_ % 0xFFFFFFFFu) + 1;
    record.word08 = static_cast<std::uint32_t>(sequence_);
    record.timestamp = addMilliseconds(options_.start, planned.at);
    record.text = std::move(planned.text);
    if (planned.outage != kNoOutage) {
        begun_[planned.outage] = true;
        outages_[planned.outage].end = record.timestamp;
        outages_[planned.outage].ongoing = !planned.closes;
    }
    ++sequence_;
    return record;
}

std::vector<TrueOutage> HistoryGenerator::outages() const {
    std::vector<TrueOutage> begun;
    for (std::size_t i = 0; i < outages_.size(); ++i) {
        if (begun_[i]) {
            begun.push_back(outages_[i]);
        }
    }
    return begun;
}

std::string renderTruth(const std::vector<TrueOutage>& outages) {
    std::string text;
    for (const TrueOutage& outage : outages) {
        text += outage.host + "," + formatTime(outage.start) + "," +
                (outage.ongoing ? "ongoing" : formatTime(outage.end)) + "\n";
    }
    return text;
}

void writeHistory(const HistoryOptions& options, const SampleOutput& output, const std::string& truthPath) {
    HistoryGenerator generator(options);
    writeRecords(output, options.records, [&generator] { return generator.next(); });
    if (!truthPath.empty()) {
        writeFile(truthPath, renderTruth(generator.outages()));
    }
}

}  // namespace kvtrace
