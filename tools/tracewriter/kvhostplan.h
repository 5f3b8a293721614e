// One host's coming records in a believable history, planned one poll cycle
// at a time: a poll at a steady interval and now and then an outage framed by
// DOWN and UP (the monitor repeating DOWN now and then, link traps around
// some outages), an automatic recovery or a short link bounce. Outages that
// an incident puts in are taken as given. Times are milliseconds after the
// start of the history; the records of a cycle are kept in time order, so the
// earliest is always at the front.
#ifndef KVHOSTPLAN_H
#define KVHOSTPLAN_H

#include <cstdint>
#include <deque>
#include <string>

#include "kvtracewriter.h"

namespace kvtrace {

// Chances are in millionths per poll.
constexpr std::uint64_t kChanceScale = 1000000;

// What a host does on its own at a poll it answers. All zero: a host that
// only answers polls, so the monitor never writes a status change for it.
struct HostChances {
    std::uint64_t outage = 0;
    std::uint64_t autoRecovery = 0;
    std::uint64_t linkBounce = 0;
};

// What a record tells of the host's status: the monitor's first DOWN starts
// an outage and its UP ends it; a repeated DOWN changes nothing.
enum class StatusChange { None, Down, Up };

struct PlannedRecord {
    std::uint64_t at;
    std::string text;
    StatusChange change;
};

class HostPlan {
public:
    HostPlan(Host host, std::uint64_t firstPoll, std::uint64_t pollIntervalMs, HostChances chances);

    bool empty() const { return queue_.empty(); }
    const PlannedRecord& front() const { return queue_.front(); }
    PlannedRecord pop();
    // Plans the next poll cycle; sequence numbers the polls' texts.
    void planCycle(SplitMix64& random, std::uint64_t sequence);
    // No record planned or outage put in so far reaches this time.
    std::uint64_t horizon() const;
    // Puts in an outage from down to up; down must lie past horizon(). An
    // outage of the host's own never runs into it.
    void force(std::uint64_t down, std::uint64_t up);
    const Host& host() const { return host_; }

private:
    struct Outage {
        std::uint64_t down;
        std::uint64_t up;
    };

    void add(std::uint64_t at, std::string text, StatusChange change = StatusChange::None);
    void planOwnOutage(SplitMix64& random, std::uint64_t at);
    void planForcedOutage(SplitMix64& random, std::uint64_t at);
    void planDownStretch(SplitMix64& random, std::uint64_t downAt, std::uint64_t upAt, bool traps);
    void planAutoRecovery(SplitMix64& random, std::uint64_t at);
    void planLinkBounce(SplitMix64& random, std::uint64_t at);
    bool clashesWithForced(std::uint64_t upAt) const;
    std::string pollText(bool answered) const;
    std::string trapText(const char* event, const char* ar) const;

    Host host_;
    std::uint64_t interval_;
    HostChances chances_;
    std::uint64_t nextPoll_;
    std::uint64_t sequence_ = 0;
    std::deque<PlannedRecord> queue_;
    std::deque<Outage> forced_;
};

}  // namespace kvtrace

#endif
