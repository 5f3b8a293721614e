#include "kvlnrptmodel.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kvreport {

namespace {

constexpr Millis kClockLimit = Millis(1) << 62;

}  // namespace

std::optional<double> HostFigures::availability() const {
    if (observed() == 0) {
        return std::nullopt;
    }
    return std::round(static_cast<double>(up) * 10000.0 / static_cast<double>(observed())) / 100.0;
}

Millis HostFigures::longestOutage() const {
    Millis longest = 0;
    for (const Period& outage : outages) {
        longest = std::max(longest, outage.duration());
    }
    return longest;
}

Millis HostFigures::linkDownTotal() const {
    Millis total = 0;
    for (const Period& period : linkDowns) {
        total += period.duration();
    }
    return total;
}

std::optional<Millis> HostFigures::meanTimeToRecover() const {
    Millis total = 0, count = 0;
    for (const Period& outage : outages) {
        if (!outage.ongoing) {
            total += outage.duration();
            ++count;
        }
    }
    if (count == 0) {
        return std::nullopt;
    }
    return total / count;
}

HostModel::HostModel(std::string name, const std::string& fromText, Millis from, const std::string& toText, Millis to)
    : windowLength_(std::max<Millis>(to - from, 0)), last_(from) {
    figures_.name = std::move(name);
    figures_.file = figures_.name;
    figures_.from = {fromText, 0};
    figures_.to = {toText, 0};
    // Kept aside until the end: the window's end is where the clock stops.
    figures_.to.at = to;
}

// A clock that steps back and forth between far years would run past any
// counter; it stops at kClockLimit, some 146 million years, which no real
// history reaches, so that every sum of times stays in range.
void HostModel::advance(Millis time) {
    if (time < last_) {
        ++figures_.clockSteps;
    } else {
        const Millis elapsed = std::min(time - last_, kClockLimit - at_);
        at_ += elapsed;
        (status_ == Status::UP ? figures_.up : status_ == Status::DOWN ? figures_.down : figures_.unknown) += elapsed;
    }
    last_ = time;
}

Moment HostModel::now(const char* timeText) const { return {std::string(timeText, kDateTimeLength), at_}; }

void HostModel::countIn(Bins& bins) {
    const double place = windowLength_ == 0 ? 0 : static_cast<double>(at_) * kBins / static_cast<double>(windowLength_);
    ++bins[static_cast<std::size_t>(std::clamp(place, 0.0, static_cast<double>(kBins - 1)))];
}

void HostModel::add(Millis time, const char* timeText, Event event) {
    advance(time);
    ++figures_.records;
    if (event != CKvTraceEvent::EVENT_NONE) {
        ++figures_.events;
    }
    switch (event) {
    case CKvTraceEvent::EVENT_POLL:
        onPoll();
        break;
    case CKvTraceEvent::EVENT_HOST_DOWN:
        onHostDown(timeText);
        break;
    case CKvTraceEvent::EVENT_HOST_UP:
        onHostUp(timeText);
        break;
    case CKvTraceEvent::EVENT_LINK_DOWN:
        onLinkDown(timeText);
        break;
    case CKvTraceEvent::EVENT_LINK_UP:
        onLinkUp(timeText);
        break;
    case CKvTraceEvent::EVENT_AUTO_RECOVERY:
        ++figures_.autoRecoveries;
        countIn(figures_.autoRecoveryBins);
        break;
    case CKvTraceEvent::EVENT_NONE:
        break;
    }
}

// A DOWN while down repeats what is known and starts nothing.
void HostModel::onHostDown(const char* timeText) {
    if (status_ != Status::DOWN) {
        figures_.outages.push_back({now(timeText), {}, true});
    }
    status_ = Status::DOWN;
}

void HostModel::onHostUp(const char* timeText) {
    if (status_ == Status::DOWN) {
        figures_.outages.back().end = now(timeText);
        figures_.outages.back().ongoing = false;
    }
    status_ = Status::UP;
}

void HostModel::onLinkDown(const char* timeText) {
    if (!linkDown_) {
        figures_.linkDowns.push_back({now(timeText), {}, true});
    }
    linkDown_ = true;
}

void HostModel::onLinkUp(const char* timeText) {
    if (linkDown_) {
        figures_.linkDowns.back().end = now(timeText);
        figures_.linkDowns.back().ongoing = false;
    }
    linkDown_ = false;
}

void HostModel::onPoll() {
    ++figures_.polls;
    figures_.longestPollGap = std::max(figures_.longestPollGap, at_ - lastPollAt_);
    lastPollAt_ = at_;
    countIn(figures_.pollBins);
}

HostFigures HostModel::finish() {
    advance(figures_.to.at);
    figures_.to.at = at_;
    figures_.span = at_;
    figures_.longestPollGap = std::max(figures_.longestPollGap, at_ - lastPollAt_);
    for (std::vector<Period>* periods : {&figures_.outages, &figures_.linkDowns}) {
        if (!periods->empty() && periods->back().ongoing) {
            periods->back().end = figures_.to;
        }
    }
    return std::move(figures_);
}

}  // namespace kvreport
