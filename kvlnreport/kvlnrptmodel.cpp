#include "kvlnrptmodel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "kvlnrptzone.h"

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

HostModel::HostModel(std::string name, const std::string& fromText, LocalTime from, const std::string& toText,
                     LocalTime to, const Zone* zone)
    : to_(to), zone_(zone), last_(from.earlier) {
    figures_.name = std::move(name);
    figures_.file = figures_.name;
    figures_.from = {fromText, 0};
    figures_.to = {toText, 0};
    figures_.zone = zone != nullptr ? zone->name() : "";
    figures_.stretches.push_back({Stretch::WINDOW, 0, from.written});
    // Sized for the window; a clock that runs longer doubles it (countIn).
    figures_.binWidth = std::max<Millis>((to.later - from.earlier + Millis(kBins) - 1) / Millis(kBins), 1);
}

// A time that a zone's clocks repeat is taken in file order: the earlier
// instant (summer time) unless that lies before the time before it, which
// means that the clocks have gone back.
//
// A clock that steps back and forth between far years would run past any
// counter; it stops at kClockLimit, some 146 million years, which no real
// history reaches, so that every sum of times stays in range.
void HostModel::advance(const LocalTime& time) {
    const Millis instant = time.earlier >= last_ ? time.earlier : time.later;
    if (instant < last_) {
        ++figures_.clockSteps;
        beginStretch(Stretch::CLOCK_STEP, at_, time.written);
    } else {
        markZoneChanges(instant);
        const Millis elapsed = std::min(instant - last_, kClockLimit - at_);
        at_ += elapsed;
        (status_ == Status::UP ? figures_.up : status_ == Status::DOWN ? figures_.down : figures_.unknown) += elapsed;
    }
    last_ = instant;
}

// Where the zone's offset changes between the last instant and until, the
// times as written jump while the clock runs on.
void HostModel::markZoneChanges(Millis until) {
    if (zone_ == nullptr) {
        return;
    }
    Millis after = last_;
    while (const std::optional<ZoneChange> change = zone_->nextChange(after, until)) {
        beginStretch(Stretch::ZONE_CHANGE, at_ + std::min(change->at - last_, kClockLimit - at_),
                     change->at + change->offsetAfter);
        after = change->at;
    }
}

// A stretch of no length (two steps at one place) gives way to the next. The
// number of stretches is bounded, so that memory does not grow with lines.
void HostModel::beginStretch(Stretch::Start start, Millis at, Millis written) {
    std::vector<Stretch>& stretches = figures_.stretches;
    Stretch& last = stretches.back();
    if (last.start == Stretch::UNMARKED) {
        return;
    }
    if (stretches.size() > 1 && last.at == at) {
        last.written = written;
        last.start = start == Stretch::CLOCK_STEP ? start : last.start;
        return;
    }
    stretches.push_back({stretches.size() + 1 < kMaxStretches ? start : Stretch::UNMARKED, at, written});
}

Moment HostModel::now(const char* timeText) const { return {std::string(timeText, kDateTimeLength), at_}; }

// A clock that runs past the bins' reach halves their resolution: each pair
// of bins becomes one, and the bins reach twice as far.
void HostModel::countIn(Bins& bins) {
    while (at_ > 0 && (at_ - 1) / Millis(kBins) >= figures_.binWidth) {
        for (Bins* coarse : {&figures_.pollBins, &figures_.autoRecoveryBins}) {
            for (std::size_t bin = 0; bin < kBins; ++bin) {
                (*coarse)[bin] = bin < kBins / 2 ? (*coarse)[2 * bin] + (*coarse)[2 * bin + 1] : 0;
            }
        }
        figures_.binWidth *= 2;
    }
    ++bins[std::min(static_cast<std::size_t>(at_ / figures_.binWidth), kBins - 1)];
}

void HostModel::add(const LocalTime& time, const char* timeText, Event event) {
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
    advance(to_);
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
