// The availability model of one host: its events, in file order, move a
// running clock and a host status, and leave the figures of the report.
//
// The clock runs from the window's start through every event to the window's
// end. A time earlier than the one before it (a clock step) counts as zero
// elapsed time. With a zone the clock runs on the instants the times stand
// for, a repeated hour taken in file order. The host status is unknown until
// the first UP or DOWN; time in it is not observed. An outage runs from a DOWN that finds the host up or
// unknown to the next UP; one still open at the end runs to the window's end
// and is ongoing. Link-down periods run from "UP -> DOWN" to "DOWN -> UP" the
// same way. Memory grows with outages and link-down periods, not with events:
// polls and automatic recoveries are counted into a fixed number of bins, and
// the time of each kind into the window's days. A period holds its times as
// numbers, some 56 bytes, so that a history of many outages stays small.
//
// A report's period (--from, --to, --last) makes the figures those of its
// part of the history: the clock counts only the time that lies inside it
// (the window becomes the part of it in the period), and only events inside
// count. Events before it still set the host's status and link, so a host
// down when the period begins has an outage from the period's start that
// began before it; outages and link-down periods open when the clock leaves
// the period end there, ongoing.
#ifndef KVLNRPTMODEL_H
#define KVLNRPTMODEL_H

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "kvlnrptdays.h"
#include "kvlnrptperiod.h"
#include "kvlnrpttime.h"
#include "lnscanevt.h"

namespace kvreport {

using Event = CKvTraceEvent::Event;

// A time as written in the input, as a place on the running clock, and as
// the instant it stands for, by which the moments of different hosts compare.
struct Moment {
    Millis wall = 0;     // the time as written, read on the calendar (parseDateTime)
    Millis at = 0;       // milliseconds since the window's start, clock steps counted as zero
    Millis instant = 0;  // in the zone of --tz (UTC milliseconds); without a zone the time as written
    // The time as written: a real calendar time reads back as the same text.
    std::string text() const { return formatDateTime(wall); }
};

struct Period {
    Moment start;  // the period's start when it began before it
    Moment end;    // the window's end when ongoing
    bool ongoing = false;
    bool beganBefore = false;  // before the report's period: it was already on when the period began
    Millis duration() const { return end.at - start.at; }
};

// A deque, not a vector: it grows without copying, so a long list never
// needs twice its room for a moment.
using Periods = std::deque<Period>;

// Point events counted by where they fall on the running clock, for drawing.
constexpr std::size_t kBins = 500;
using Bins = std::array<std::uint32_t, kBins>;

// A stretch of the running clock on which the times as written run along
// with it: from at on, the clock shows written plus the time since. The
// first starts at the window's start; each other one where the clock steps
// back or, with a zone, where the zone's offset changes. Past
// kMaxStretches - 1 of them the last one is UNMARKED: the times as written
// from there on are not known to the drawing.
struct Stretch {
    enum Start { WINDOW, CLOCK_STEP, ZONE_CHANGE, UNMARKED };
    Start start;
    Millis at;
    Millis written;
};
constexpr std::size_t kMaxStretches = 1000;

class Zone;

struct HostFigures {
    std::string name;   // the file as given, and the host when the file holds several
    std::string file;   // the file as given
    std::string form;   // "MSG" or "CSV"; empty when the file holds no record line
    std::string piece;  // the host as its latest event names it, e.g. "web01(192.0.2.10)"
    Moment from, to;    // the window as the header gives it, or its part in the report's period
    Millis span = 0;    // the running clock's length, the window's unless the clock stepped
    Millis unknown = 0, up = 0, down = 0;
    Periods outages;
    Periods linkDowns;
    std::uint64_t records = 0, events = 0, polls = 0, autoRecoveries = 0, clockSteps = 0;
    Millis longestPollGap = 0;
    Bins pollBins{}, autoRecoveryBins{};
    Millis binWidth = 1;  // milliseconds of the running clock per bin
    std::vector<Stretch> stretches;
    std::string zone;  // the zone's name; empty when times are taken as written
    DayRow days;
    // The window as the header gives it, as written: from and to are its
    // part in the report's period.
    Millis historyFrom = 0, historyTo = 0;
    // Before the first UP or DOWN of the history (--assume): whether one came
    // at all, whether the monitor polled the host before it, and the time
    // taken as up for that (--assume up; 0 otherwise).
    bool statusSeen = false;
    bool polledBeforeStatus = false;
    Millis assumedUp = 0;

    // The middle of a bin on the running clock.
    Millis binMiddle(std::size_t bin) const { return static_cast<Millis>(bin) * binWidth + binWidth / 2; }

    Millis observed() const { return up + down; }
    // up / observed in percent, exactly; nothing when nothing was observed.
    std::optional<double> availability() const;
    Millis longestOutage() const;
    Millis linkDownTotal() const;
    // The mean duration of the outages that began with DOWN and ended with UP,
    // whole inside the period; nothing when none did.
    std::optional<Millis> meanTimeToRecover() const;
};

class HostModel {
public:
    // from and to: the window's ends; zone, when given, is the one that
    // resolved the times; period, when given, the part of the history the
    // figures cover (an open end: the window's own).
    HostModel(std::string name, LocalTime from, LocalTime to, const Zone* zone = nullptr,
              const ReportPeriod* period = nullptr);

    // An event at a time.
    void add(const LocalTime& time, Event event);
    void setForm(const char* form) { figures_.form = form; }
    void setPiece(const std::string& piece) { figures_.piece = piece; }
    // Runs the clock to the window's end and closes what is open.
    HostFigures finish();

private:
    enum class Status { UNKNOWN, UP, DOWN };

    // A state that is on or off (the host down, its link down) and its
    // periods, as far as the clock inside the report's period sees them.
    class Track {
    public:
        // On or off at now; true when a period began there.
        bool set(Periods& periods, bool on, bool inside, const Moment& now);
        // The clock comes into the period at now, having left it at exit.
        void enter(Periods& periods, const Moment& now, const Moment& exit);
        void finish(Periods& periods, const Moment& end) const;

    private:
        bool on_ = false;
        bool open_ = false;  // the last of the periods is still open
    };

    void advance(const LocalTime& time);
    void runForward(Millis instant);
    void stepBack(Millis instant, Millis written);
    void count(Millis from, Millis written, Millis until);
    void enter(const Moment& at);
    void leave(const Moment& at);
    void markZoneChanges(Millis from, Millis until);
    void beginStretch(Stretch::Start start, Millis at, Millis written);
    Moment now() const { return {written_, at_, last_}; }
    void countIn(Bins& bins);
    void noteStatusEvent(Event event);
    void countEvent(Event event);
    void onPoll();

    HostFigures figures_;
    LocalTime to_;
    const Zone* zone_;
    PeriodEdge periodFrom_, periodTo_;
    Millis last_;     // the instant of the last step of the clock
    Millis written_;  // the time of the last step as written
    Millis at_ = 0;
    Status status_ = Status::UNKNOWN;
    Track host_, link_;
    bool inside_;   // the clock is inside the report's period
    bool entered_;  // it has been inside
    Moment exit_;   // where the clock last left the period
    Millis lastPollAt_ = 0;
    // The bin of the clock's last count: where it starts and its width then.
    std::size_t bin_ = 0;
    Millis binStart_ = 0, binWidth_ = 0;
    DayLedger days_;
};

}  // namespace kvreport

#endif
