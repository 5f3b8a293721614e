#include "kvhostplan.h"

#include <algorithm>
#include <utility>

namespace kvtrace {

namespace {

// An outage of a host's own lasts this many poll intervals, plus up to one more.
constexpr std::uint64_t kMinOutagePolls = 1;
constexpr std::uint64_t kMaxOutagePolls = 12;
// Nothing of a host's comes closer to the DOWN of an outage put in than this.
constexpr std::uint64_t kForcedMargin = 1000;

std::string hostTag(const Host& host) { return host.name + "(" + host.address + ")"; }

}  // namespace

HostPlan::HostPlan(Host host, std::uint64_t firstPoll, std::uint64_t pollIntervalMs, HostChances chances)
    : host_(std::move(host)), interval_(pollIntervalMs), chances_(chances), nextPoll_(firstPoll) {}

PlannedRecord HostPlan::pop() {
    PlannedRecord record = std::move(queue_.front());
    queue_.pop_front();
    return record;
}

std::uint64_t HostPlan::horizon() const {
    std::uint64_t last = nextPoll_;
    if (!queue_.empty()) {
        last = std::max(last, queue_.back().at);
    }
    if (!forced_.empty()) {
        last = std::max(last, forced_.back().up + kForcedMargin);
    }
    return last;
}

void HostPlan::force(std::uint64_t down, std::uint64_t up) { forced_.push_back({down, up}); }

// Records of one cycle may be planned out of order (a trap after a DOWN that
// an incident placed just before a poll); equal times keep their order.
void HostPlan::add(std::uint64_t at, std::string text, StatusChange change) {
    const auto later =
        std::upper_bound(queue_.begin(), queue_.end(), at,
                         [](std::uint64_t time, const PlannedRecord& record) { return time < record.at; });
    queue_.insert(later, PlannedRecord{at, std::move(text), change});
}

std::string HostPlan::pollText(bool answered) const {
    const std::string head = "ICMP: " + hostTag(host_) + ": echo request seq=" + std::to_string(sequence_ % 65536);
    return answered ? head + " size=64 ttl=64" : head + " timed out after 1000 ms";
}

std::string HostPlan::trapText(const char* event, const char* ar) const {
    return std::string("[T] - ") + event + ": " + host_.name + " " + host_.address + "( ifIndex=2 ) [AR=" + ar +
           "] trap from agent";
}

// The next poll and what it starts: mostly nothing, now and then an outage,
// an automatic recovery or a link bounce; an outage put in comes first.
void HostPlan::planCycle(SplitMix64& random, std::uint64_t sequence) {
    sequence_ = sequence;
    const std::uint64_t at = nextPoll_;
    if (!forced_.empty() && forced_.front().down < at + interval_) {
        planForcedOutage(random, at);
        return;
    }
    nextPoll_ += interval_;
    const std::uint64_t roll = random.below(kChanceScale);
    if (roll < chances_.outage) {
        planOwnOutage(random, at);
        return;
    }
    add(at, pollText(true));
    if (roll < chances_.outage + chances_.autoRecovery) {
        planAutoRecovery(random, at);
    } else if (roll < chances_.outage + chances_.autoRecovery + chances_.linkBounce) {
        planLinkBounce(random, at);
    }
}

void HostPlan::planOwnOutage(SplitMix64& random, std::uint64_t at) {
    const bool traps = random.below(2) == 0;
    const std::uint64_t polls = random.between(kMinOutagePolls, kMaxOutagePolls);
    const std::uint64_t downAt = at + 200 + random.below(300);
    const std::uint64_t upAt = nextPoll_ + (polls - 1) * interval_ + random.below(1000);
    if (clashesWithForced(upAt)) {
        add(at, pollText(true));
        return;
    }
    add(at, pollText(false));
    if (traps) {
        add(at + 100, trapText("linkDown", "F"));
    }
    add(downAt, "[C] DOWN : " + hostTag(host_) + ": no answer for 3 polls", StatusChange::Down);
    planDownStretch(random, downAt, upAt, traps);
}

bool HostPlan::clashesWithForced(std::uint64_t upAt) const {
    return !forced_.empty() && upAt + interval_ > forced_.front().down;
}

void HostPlan::planForcedOutage(SplitMix64& random, std::uint64_t at) {
    const Outage outage = forced_.front();
    forced_.pop_front();
    const bool traps = random.below(2) == 0;
    if (at < outage.down) {
        add(at, pollText(false));
        nextPoll_ += interval_;
    }
    add(outage.down, "[C] DOWN : " + hostTag(host_) + ": no answer for 3 polls", StatusChange::Down);
    if (traps) {
        add(outage.down + 50, trapText("linkDown", "F"));
    }
    planDownStretch(random, outage.down, outage.up, traps);
}

// The polls that go unanswered until the UP, and the UP. The poll due at the
// very time of the UP is the one that brought the host back.
void HostPlan::planDownStretch(SplitMix64& random, std::uint64_t downAt, std::uint64_t upAt, bool traps) {
    while (nextPoll_ <= upAt) {
        const std::uint64_t pollAt = nextPoll_;
        nextPoll_ += interval_;
        if (pollAt == upAt) {
            break;
        }
        add(pollAt, pollText(false));
        // The monitor says again what it knows; that starts no new outage.
        if (random.below(5) == 0 && pollAt + 50 < upAt) {
            add(pollAt + 50, "[C] DOWN : " + hostTag(host_) + ": still no answer");
        }
    }
    add(upAt,
        "[C] UP : " + hostTag(host_) + ": status changed by poll, down for " + std::to_string((upAt - downAt) / 1000) +
            " s",
        StatusChange::Up);
    if (traps) {
        add(upAt + 150, trapText("linkUp", "F"));
    }
    nextPoll_ = std::max(nextPoll_, upAt + 1000);
}

void HostPlan::planAutoRecovery(SplitMix64& random, std::uint64_t at) {
    const char* event = random.below(2) == 0 ? "linkDown" : "linkUp";
    add(at + 300, trapText(event, "T:2"));
}

// The link goes down and comes back before the next poll: the host stays up.
void HostPlan::planLinkBounce(SplitMix64& random, std::uint64_t at) {
    const std::uint64_t downAt = at + 300;
    add(downAt, trapText("linkDown", "F"));
    add(downAt + random.between(100, std::max<std::uint64_t>(100, interval_ / 2)), trapText("linkUp", "F"));
}

}  // namespace kvtrace
