#include "kvlnrptmodel.h"

#include <algorithm>
#include <utility>

namespace kvreport {

namespace {

constexpr Millis kClockLimit = Millis(1) << 62;

}  // namespace

std::optional<double> HostFigures::availability() const {
    if (observed() == 0) {
        return std::nullopt;
    }
    return static_cast<double>(up) * 100.0 / static_cast<double>(observed());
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

HostModel::HostModel(std::string name, Millis from, Millis to)
    : windowLength_(std::max<Millis>(to - from, 0)), last_(from), days_(from, to) {
    figures_.name = std::move(name);
    figures_.from = {from, 0};
    figures_.to = {to, 0};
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
        const bool up = status_ == Status::UP, down = status_ == Status::DOWN;
        (up ? figures_.up : down ? figures_.down : figures_.unknown) += elapsed;
        days_.add(last_, last_ + elapsed, up ? &DayFigures::up : down ? &DayFigures::down : &DayFigures::unknown);
    }
    last_ = time;
}

void HostModel::countIn(Bins& bins) {
    const double place = windowLength_ == 0 ? 0 : static_cast<double>(at_) * kBins / static_cast<double>(windowLength_);
    ++bins[static_cast<std::size_t>(std::clamp(place, 0.0, static_cast<double>(kBins - 1)))];
}

void HostModel::add(Millis time, Event event) {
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
        onHostDown();
        break;
    case CKvTraceEvent::EVENT_HOST_UP:
        onHostUp();
        break;
    case CKvTraceEvent::EVENT_LINK_DOWN:
        onLinkDown();
        break;
    case CKvTraceEvent::EVENT_LINK_UP:
        onLinkUp();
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
void HostModel::onHostDown() {
    if (status_ != Status::DOWN) {
        figures_.outages.push_back({now(), {}, true});
        days_.countOutage(last_);
    }
    status_ = Status::DOWN;
}

void HostModel::onHostUp() {
    if (status_ == Status::DOWN) {
        figures_.outages.back().end = now();
        figures_.outages.back().ongoing = false;
    }
    status_ = Status::UP;
}

void HostModel::onLinkDown() {
    if (!linkDown_) {
        figures_.linkDowns.push_back({now(), {}, true});
    }
    linkDown_ = true;
}

void HostModel::onLinkUp() {
    if (linkDown_) {
        figures_.linkDowns.back().end = now();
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
    advance(figures_.to.wall);
    figures_.to.at = at_;
    figures_.span = at_;
    figures_.longestPollGap = std::max(figures_.longestPollGap, at_ - lastPollAt_);
    for (Periods* periods : {&figures_.outages, &figures_.linkDowns}) {
        if (!periods->empty() && periods->back().ongoing) {
            periods->back().end = figures_.to;
        }
    }
    figures_.days = days_.finish();
    return std::move(figures_);
}

}  // namespace kvreport
