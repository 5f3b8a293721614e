/*
 * Lays out the marks of a timeline's axis. AxisLayout picks one round step from the whole span, so
 * every stretch is ticked at the same spacing, and the label precision and whether labels show the
 * date follow from that step. marks() places the start of each stretch after the first, then each
 * stretch's ticks, all through one LabelRow that remembers the labels already placed, so starts
 * win room before ticks; the marks are then sorted by x. The layout holds references to the
 * caller's stretches and scale, so it lives only inside the axisMarks call.
 */
#include "kvlnrptaxis.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace kvreport {

namespace {

// Round steps, shortest first. Steps of a day or more fall on midnight.
const Millis kSteps[] = {
    kSecond,     2 * kSecond, 5 * kSecond,  10 * kSecond, 15 * kSecond, 30 * kSecond, kMinute,
    2 * kMinute, 5 * kMinute, 10 * kMinute, 15 * kMinute, 30 * kMinute, kHour,        2 * kHour,
    3 * kHour,   6 * kHour,   12 * kHour,   kDay,         2 * kDay,     7 * kDay,     14 * kDay,
    30 * kDay,   91 * kDay,   365 * kDay,   3650 * kDay,
};

const char kArrow[] = "\xe2\x86\x92";  // U+2192, between the times before and after a stretch's start

// Room kept between two labels and between a label and the drawing's edge.
const double kLabelGap = 4;
const double kEdgeGap = 1;

enum Precision { DAYS, MINUTES, SECONDS, MILLISECONDS };

// The first step that cuts the span into fewer than kMaxTicks pieces: for a 20-minute span,
// 2-minute steps give 10 and are skipped, and 5-minute steps give 4 and are chosen. A span too
// long even for the last step gets span / (kMaxTicks - 1) + 1, which keeps span / step below
// kMaxTicks.
Millis chooseStep(Millis span) {
    for (Millis step : kSteps) {
        if (span / step < static_cast<Millis>(kMaxTicks)) {
            return step;
        }
    }
    return span / static_cast<Millis>(kMaxTicks - 1) + 1;
}

// Rounds toward minus infinity for a positive b, so times before the epoch fall on the right day
// or step: floorDiv(-1, kDay) is -1, where plain division gives 0.
Millis floorDiv(Millis a, Millis b) { return (a >= 0 ? a : a - (b - 1)) / b; }

// "YYYY/MM/DD hh:mm:ss:mmm" cut to what a precision shows.
std::string label(Millis time, Precision precision, bool showDate) {
    // Cuts fixed positions out of formatDateTime's text: MINUTES keeps hh:mm, SECONDS hh:mm:ss,
    // MILLISECONDS adds a dot and the milliseconds, and showDate puts MM/DD in front.
    const std::string full = formatDateTime(time);
    if (precision == DAYS) {
        return full.substr(0, 10);
    }
    const std::string clock = precision == MINUTES   ? full.substr(11, 5)
                              : precision == SECONDS ? full.substr(11, 8)
                                                     : full.substr(11, 8) + "." + full.substr(20, 3);
    return showDate ? full.substr(5, 5) + " " + clock : clock;
}

// The times before and after a stretch's start, as finely as it takes to
// tell them apart, and with the day when it changes.
std::string startLabel(Millis before, Millis after, Precision precision, bool showDate) {
    // The date is shown when the row shows dates anyway, or when the step crosses midnight as
    // written.
    const bool otherDay = showDate || floorDiv(before, kDay) != floorDiv(after, kDay);
    // Starts at the axis precision, but never coarser than minutes, and refines until the two
    // labels differ. For a step from 08:30:10 to 08:30:40, MINUTES gives 08:30 both ways, so
    // SECONDS is tried and tells them apart. At MILLISECONDS the labels are returned even when
    // equal, which ends the loop.
    for (int finer = std::max<int>(precision, MINUTES);; ++finer) {
        const std::string from = label(before, static_cast<Precision>(finer), otherDay);
        const std::string to = label(after, static_cast<Precision>(finer), otherDay);
        if (from != to || finer == MILLISECONDS) {
            return from + kArrow + to;
        }
    }
}

std::string startTitle(Stretch::Start start, Millis before, Millis after) {
    switch (start) {
    case Stretch::CLOCK_STEP:
        return "clock step: " + formatDateTime(before) + " to " + formatDateTime(after);
    case Stretch::ZONE_CHANGE:
        return "time zone change: " + formatDateTime(before) + " to " + formatDateTime(after);
    default:
        return "from here on the clock stepped more often than the axis marks; its times are not shown";
    }
}

AxisMark::Kind kindOf(Stretch::Start start) {
    return start == Stretch::CLOCK_STEP    ? AxisMark::CLOCK_STEP
           : start == Stretch::ZONE_CHANGE ? AxisMark::ZONE_CHANGE
                                           : AxisMark::UNMARKED;
}

// One row of labels: a label goes where its mark is, moved inward from the
// drawing's edges, unless it would overlap a label already there.
class LabelRow {
public:
    explicit LabelRow(double width) : width_(width) {}

    // Returns the label's middle, or nothing when the label is wider than the row or comes within
    // kLabelGap of a label already placed. The middle is clamped so that half the width plus
    // kEdgeGap stays inside the row. Placing is first come, first served, so the order of calls
    // sets which labels win.
    std::optional<double> place(double x, double width) {
        const double half = width / 2 + kEdgeGap;
        if (2 * half > width_) {
            return std::nullopt;
        }
        const double middle = std::clamp(x, half, width_ - half);
        for (const auto& taken : taken_) {
            if (middle - half < taken.second + kLabelGap && middle + half > taken.first - kLabelGap) {
                return std::nullopt;
            }
        }
        taken_.emplace_back(middle - half, middle + half);
        return middle;
    }

private:
    double width_;
    std::vector<std::pair<double, double>> taken_;
};

class AxisLayout {
public:
    // A step of a day or more shows dates only, a step of a minute or more shows hh:mm, and a
    // shorter step shows seconds. MILLISECONDS is reached only when startLabel refines a label.
    AxisLayout(const std::vector<Stretch>& stretches, const AxisScale& scale, double drawingWidth)
        : stretches_(stretches),
          scale_(scale),
          step_(chooseStep(scale.span)),
          precision_(step_ >= kDay      ? DAYS
                     : step_ >= kMinute ? MINUTES
                                        : SECONDS),
          showDate_(spansDays()),
          row_(drawingWidth) {}

    // The stretches' starts take their room first, then the ticks.
    std::vector<AxisMark> marks() {
        std::vector<AxisMark> marks;
        // Stretch 0 begins the axis and gets no start mark.
        for (std::size_t i = 1; i < stretches_.size(); ++i) {
            marks.push_back(startMark(i));
        }
        for (std::size_t i = 0; i < stretches_.size(); ++i) {
            addTicks(i, marks);
        }
        // Starts are pushed before ticks, so the stable sort keeps a start ahead of a tick at the
        // same x.
        std::stable_sort(marks.begin(), marks.end(), [](const AxisMark& a, const AxisMark& b) { return a.x < b.x; });
        return marks;
    }

private:
    // On the running clock, stretch i ends where the next one begins; the last ends at the span.
    Millis end(std::size_t i) const { return i + 1 < stretches_.size() ? stretches_[i + 1].at : scale_.span; }
    // The time as written at a place of a stretch.
    Millis written(std::size_t i, Millis at) const { return stretches_[i].written + (at - stretches_[i].at); }

    // True when any marked stretch begins or ends, as written, on a day other than the first
    // stretch's start. UNMARKED stretches are skipped because their times are never shown.
    bool spansDays() const {
        const Millis firstDay = floorDiv(stretches_.front().written, kDay);
        for (std::size_t i = 0; i < stretches_.size(); ++i) {
            if (stretches_[i].start != Stretch::UNMARKED &&
                (floorDiv(stretches_[i].written, kDay) != firstDay || floorDiv(written(i, end(i)), kDay) != firstDay)) {
                return true;
            }
        }
        return false;
    }

    AxisMark startMark(std::size_t i) {
        const Stretch& stretch = stretches_[i];
        // The previous stretch's written time carried forward to this start, so the label reads
        // the old time, then the new one.
        const Millis before = written(i - 1, stretch.at);
        AxisMark mark{kindOf(stretch.start),
                      stretch.at,
                      scale_.x(stretch.at),
                      stretch.start == Stretch::UNMARKED ? "more steps"
                                                         : startLabel(before, stretch.written, precision_, showDate_),
                      0,
                      startTitle(stretch.start, before, stretch.written)};
        // A start mark is always returned; it only loses its label when there is no room.
        labelOrDrop(mark);
        return mark;
    }

    // The round times as written on a stretch whose times are known.
    void addTicks(std::size_t i, std::vector<AxisMark>& marks) {
        const Stretch& stretch = stretches_[i];
        if (stretch.start == Stretch::UNMARKED) {
            return;
        }
        const Millis last = written(i, end(i));
        // Rounds the stretch's written start up to a multiple of the step: with a 60 s step, a
        // start of 125 s gives 180 s, and a start of 120 s gives 120 s itself.
        for (Millis time = (floorDiv(stretch.written - 1, step_) + 1) * step_; time <= last; time += step_) {
            // Back onto the running clock by the stretch's offset between written time and running
            // time.
            const Millis at = stretch.at + (time - stretch.written);
            AxisMark tick{AxisMark::TICK, at, scale_.x(at), label(time, precision_, showDate_), 0, ""};
            // Unlike a start, a tick whose label finds no room is dropped entirely.
            if (labelOrDrop(tick)) {
                marks.push_back(std::move(tick));
            }
        }
    }

    bool labelOrDrop(AxisMark& mark) {
        const std::optional<double> middle = row_.place(mark.x, axisLabelWidth(mark.label));
        if (!middle) {
            mark.label.clear();
            return false;
        }
        mark.labelX = *middle;
        return true;
    }

    const std::vector<Stretch>& stretches_;
    const AxisScale& scale_;
    Millis step_;
    Precision precision_;
    bool showDate_;
    LabelRow row_;
};

}  // namespace

// Clamps the time to [0, span] so a time off the axis lands on an edge, and takes span as at least
// 1 so a zero span divides by nothing. With left 10, width 100 and span 1000, a time of 250 maps
// to 35.
double AxisScale::x(Millis at) const {
    const Millis length = std::max<Millis>(span, 1);
    return left + width * static_cast<double>(std::clamp<Millis>(at, 0, length)) / static_cast<double>(length);
}

double axisLabelWidth(const std::string& label) {
    double ems = 0;
    for (const char c : label) {
        const auto byte = static_cast<unsigned char>(c);
        ems += byte >= 0x80           ? (byte >= 0xc0 ? 0.838 : 0)  // the arrow: its first byte counts, the others not
               : c >= '0' && c <= '9' ? 0.636
               : c == ':' || c == '/' ? 0.337
               : c == '.' || c == ' ' ? 0.318
                                      : 0.7;
    }
    return ems * kLabelFontSize;
}

std::vector<AxisMark> axisMarks(const std::vector<Stretch>& stretches, const AxisScale& scale, double drawingWidth) {
    // Returns no marks when there is nothing to lay out; spansDays reads the front stretch and so
    // needs at least one.
    if (scale.span <= 0 || stretches.empty()) {
        return {};
    }
    return AxisLayout(stretches, scale, drawingWidth).marks();
}

}  // namespace kvreport
