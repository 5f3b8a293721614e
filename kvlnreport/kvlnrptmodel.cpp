#include "kvlnrptmodel.h"

#include <algorithm>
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

HostModel::HostModel(std::string name, LocalTime from, LocalTime to, const Zone* zone)
    : to_(to), zone_(zone), last_(from.earlier), written_(from.written), days_(from.written, to.written) {
    figures_.name = std::move(name);
    figures_.file = figures_.name;
    figures_.from = {from.written, 0, from.earlier};
    figures_.to = {to.written, 0, to.later};
    figures_.zone = zone != nullptr ? zone->name() : "";
    figures_.stretches.push_back({Stretch::WINDOW, 0, from.written});
    // Sized for the window; a clock that runs longer doubles it (countIn).
    figures_.binWidth = std::max<Millis>((to.later - from.earlier + Millis(kBins) - 1) / Millis(kBins), 1);
}

// A time that a zone's clocks repeat is taken in file order: the earlier
// instant (summer time) unless that lies before the time before it, which
// means that the clocks have gone back. The days take the time that passed
// from the time before as written, so that they follow the written dates.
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
        const bool up = status_ == Status::UP, down = status_ == Status::DOWN;
        (up ? figures_.up : down ? figures_.down : figures_.unknown) += elapsed;
        days_.add(written_, written_ + elapsed, up ? &DayFigures::up : down ? &DayFigures::down : &DayFigures::unknown);
    }
    last_ = instant;
    written_ = time.written;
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

void HostModel::add(const LocalTime& time, Event event) {
    advance(time);
    noteStatusEvent(event);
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

void HostModel::noteStatusEvent(Event event) {
    figures_.polledBeforeStatus |= event == CKvTraceEvent::EVENT_POLL && !figures_.statusSeen;
    figures_.statusSeen |= event == CKvTraceEvent::EVENT_HOST_UP || event == CKvTraceEvent::EVENT_HOST_DOWN;
}

// A DOWN while down repeats what is known and starts nothing.
void HostModel::onHostDown() {
    if (status_ != Status::DOWN) {
        figures_.outages.push_back({now(), {}, true});
        days_.countOutage(written_);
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
    advance(to_);
    figures_.to.at = at_;
    figures_.to.instant = last_;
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
