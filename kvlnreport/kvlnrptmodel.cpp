#include "kvlnrptmodel.h"

#include <algorithm>
#include <utility>

#include "kvlnrptzone.h"

namespace kvreport {

namespace {

constexpr Millis kClockLimit = Millis(1) << 62;

// An end of the window, or the period's end nearest to it when it lies
// outside the period: the figures' window lies within the period, also for
// a window that runs backwards past it.
PeriodEdge within(Millis written, Millis instant, const PeriodEdge& periodFrom, const PeriodEdge& periodTo) {
    return instant < periodFrom.instant ? periodFrom
           : instant > periodTo.instant ? periodTo
                                        : PeriodEdge{written, instant};
}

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
        if (!outage.ongoing && !outage.beganBefore) {
            total += outage.duration();
            ++count;
        }
    }
    if (count == 0) {
        return std::nullopt;
    }
    return total / count;
}

HostModel::HostModel(std::string name, LocalTime from, LocalTime to, const Zone* zone, const ReportPeriod* period)
    : to_(to),
      zone_(zone),
      periodFrom_(period != nullptr ? period->start() : kOpenStart),
      periodTo_(period != nullptr ? period->end() : kOpenEnd),
      last_(from.earlier),
      written_(from.written),
      inside_(from.earlier >= periodFrom_.instant && from.earlier <= periodTo_.instant),
      entered_(inside_),
      days_(within(from.written, from.earlier, periodFrom_, periodTo_).written,
            within(to.written, to.later, periodFrom_, periodTo_).written) {
    const PeriodEdge start = within(from.written, from.earlier, periodFrom_, periodTo_);
    const PeriodEdge end = within(to.written, to.later, periodFrom_, periodTo_);
    figures_.name = std::move(name);
    figures_.file = figures_.name;
    figures_.from = {start.written, 0, start.instant};
    figures_.to = {end.written, 0, end.instant};
    figures_.historyFrom = from.written;
    figures_.historyTo = to.written;
    figures_.zone = zone != nullptr ? zone->name() : "";
    figures_.stretches.push_back({Stretch::WINDOW, 0, start.written});
    // Sized for the window; a clock that runs longer doubles it (countIn).
    figures_.binWidth = std::max<Millis>((end.instant - start.instant + Millis(kBins) - 1) / Millis(kBins), 1);
    exit_ = figures_.from;
}

// A time that a zone's clocks repeat is taken in file order: the earlier
// instant (summer time) unless that lies before the time before it, which
// means that the clocks have gone back.
void HostModel::advance(const LocalTime& time) {
    const Millis instant = time.earlier >= last_ ? time.earlier : time.later;
    if (instant < last_) {
        stepBack(instant, time.written);
    } else {
        runForward(instant);
    }
    last_ = instant;
    written_ = time.written;
}

// The clock runs on to instant, counting the part inside the period, and
// enters or leaves the period where it passes one of its ends.
void HostModel::runForward(Millis instant) {
    if (!inside_ && last_ < periodFrom_.instant && instant >= periodFrom_.instant) {
        enter({periodFrom_.written, at_, periodFrom_.instant});
        count(periodFrom_.instant, periodFrom_.written, std::min(instant, periodTo_.instant));
    } else if (inside_) {
        count(last_, written_, std::min(instant, periodTo_.instant));
    }
    if (inside_ && instant > periodTo_.instant) {
        leave({periodTo_.written, at_, periodTo_.instant});
    }
}

// A clock step counts as no time. It counts as a step when either side of
// it lies inside the period, and may take the clock out of it or into it.
void HostModel::stepBack(Millis instant, Millis written) {
    const bool inside = instant >= periodFrom_.instant && instant <= periodTo_.instant;
    if (inside_ || inside) {
        ++figures_.clockSteps;
    }
    if (inside_ && inside) {
        beginStretch(Stretch::CLOCK_STEP, at_, written);
    } else if (inside_) {
        leave(now());
    } else if (inside) {
        enter({written, at_, instant});
    }
}

// The time from one instant to a later one, written as written at the
// first, in the status of the host. The days take the time that passed from
// the time as written, so that they follow the written dates.
//
// A clock that steps back and forth between far years would run past any
// counter; it stops at kClockLimit, some 146 million years, which no real
// history reaches, so that every sum of times stays in range.
void HostModel::count(Millis from, Millis written, Millis until) {
    markZoneChanges(from, until);
    const Millis elapsed = std::min(until - from, kClockLimit - at_);
    at_ += elapsed;
    const bool up = status_ == Status::UP, down = status_ == Status::DOWN;
    (up ? figures_.up : down ? figures_.down : figures_.unknown) += elapsed;
    days_.add(written, written + elapsed, up ? &DayFigures::up : down ? &DayFigures::down : &DayFigures::unknown);
}

// The window begins where the clock first comes in (after the period's start
// or, for a window that runs backwards, a step back into the period). Coming
// back at another time as written than the one the clock left at is a step
// of the times on the axis.
void HostModel::enter(const Moment& at) {
    if (!entered_) {
        figures_.from = at;
        figures_.stretches.front().written = at.wall;
        exit_ = at;
        entered_ = true;
    } else if (at.wall != exit_.wall) {
        beginStretch(Stretch::CLOCK_STEP, at_, at.wall);
    }
    host_.enter(figures_.outages, at, exit_);
    link_.enter(figures_.linkDowns, at, exit_);
    inside_ = true;
}

void HostModel::leave(const Moment& at) {
    exit_ = at;
    inside_ = false;
}

// Where the zone's offset changes between from and until, the times as
// written jump while the clock runs on.
void HostModel::markZoneChanges(Millis from, Millis until) {
    if (zone_ == nullptr) {
        return;
    }
    Millis after = from;
    while (const std::optional<ZoneChange> change = zone_->nextChange(after, until)) {
        beginStretch(Stretch::ZONE_CHANGE, at_ + std::min(change->at - from, kClockLimit - at_),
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
    // The clock only runs on, so the bin is most often the one before.
    if (binWidth_ != figures_.binWidth || at_ >= binStart_ + binWidth_) {
        binWidth_ = figures_.binWidth;
        bin_ = std::min(static_cast<std::size_t>(at_ / binWidth_), kBins - 1);
        binStart_ = static_cast<Millis>(bin_) * binWidth_;
    }
    ++bins[bin_];
}

// Every event sets the host's status and link, inside the period or before
// it; only those inside count.
void HostModel::add(const LocalTime& time, Event event) {
    advance(time);
    noteStatusEvent(event);
    if (inside_) {
        countEvent(event);
    }
    switch (event) {
    case CKvTraceEvent::EVENT_HOST_DOWN:
        if (host_.set(figures_.outages, true, inside_, now())) {
            days_.countOutage(written_);
        }
        status_ = Status::DOWN;
        break;
    case CKvTraceEvent::EVENT_HOST_UP:
        host_.set(figures_.outages, false, inside_, now());
        status_ = Status::UP;
        break;
    case CKvTraceEvent::EVENT_LINK_DOWN:
        link_.set(figures_.linkDowns, true, inside_, now());
        break;
    case CKvTraceEvent::EVENT_LINK_UP:
        link_.set(figures_.linkDowns, false, inside_, now());
        break;
    default:
        break;
    }
}

void HostModel::countEvent(Event event) {
    ++figures_.records;
    if (event != CKvTraceEvent::EVENT_NONE) {
        ++figures_.events;
    }
    if (event == CKvTraceEvent::EVENT_POLL) {
        onPoll();
    } else if (event == CKvTraceEvent::EVENT_AUTO_RECOVERY) {
        ++figures_.autoRecoveries;
        countIn(figures_.autoRecoveryBins);
    }
}

// Before the first UP or DOWN of the history, inside the period or not.
void HostModel::noteStatusEvent(Event event) {
    figures_.polledBeforeStatus |= event == CKvTraceEvent::EVENT_POLL && !figures_.statusSeen;
    figures_.statusSeen |= event == CKvTraceEvent::EVENT_HOST_UP || event == CKvTraceEvent::EVENT_HOST_DOWN;
}

void HostModel::onPoll() {
    ++figures_.polls;
    figures_.longestPollGap = std::max(figures_.longestPollGap, at_ - lastPollAt_);
    lastPollAt_ = at_;
    countIn(figures_.pollBins);
}

// A repeat (DOWN while down) changes nothing.
bool HostModel::Track::set(Periods& periods, bool on, bool inside, const Moment& now) {
    const bool begins = inside && on && !open_;
    if (begins) {
        periods.push_back({now, {}, true, false});
        open_ = true;
    } else if (inside && !on && open_) {
        periods.back().end = now;
        periods.back().ongoing = false;
        open_ = false;
    }
    on_ = on;
    return begins;
}

// A period that ended while the clock was outside ends, ongoing, where the
// clock left; one that is on when the clock comes in begins there, before it.
void HostModel::Track::enter(Periods& periods, const Moment& now, const Moment& exit) {
    if (open_ && !on_) {
        periods.back().end = exit;
        open_ = false;
    }
    if (on_ && !open_) {
        periods.push_back({now, {}, true, true});
        open_ = true;
    }
}

void HostModel::Track::finish(Periods& periods, const Moment& end) const {
    if (open_) {
        periods.back().end = end;
    }
}

HostFigures HostModel::finish() {
    advance(to_);
    figures_.to = inside_ ? now() : exit_;
    figures_.span = at_;
    figures_.longestPollGap = std::max(figures_.longestPollGap, at_ - lastPollAt_);
    host_.finish(figures_.outages, figures_.to);
    link_.finish(figures_.linkDowns, figures_.to);
    figures_.days = days_.finish();
    return std::move(figures_);
}

}  // namespace kvreport
