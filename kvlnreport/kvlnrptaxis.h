// The time axis of a timeline. The running clock is cut into stretches (a
// clock step or a zone's change of offset begins a new one); each stretch is
// labelled from the times as written on it, on round seconds, minutes, hours
// or days, and the start of each stretch is marked with the times before and
// after it. Labels are laid out so that none overlaps another or leaves the
// drawing.
#ifndef KVLNRPTAXIS_H
#define KVLNRPTAXIS_H

#include <string>
#include <vector>

#include "kvlnrptmodel.h"

namespace kvreport {

// The running clock's place in a drawing: [0, span] onto [left, left + width].
struct AxisScale {
    double left;
    double width;
    Millis span;

    double x(Millis at) const;
};

struct AxisMark {
    // TICK: a round time as written. The others begin a stretch: a clock
    // step, a zone's change of offset, or the first of the stretches that
    // are not marked one by one.
    enum Kind { TICK, CLOCK_STEP, ZONE_CHANGE, UNMARKED };
    Kind kind;
    Millis at;          // on the running clock
    double x;           // in the drawing
    std::string label;  // "08:15", or "08:30→08:10" at a stretch's start; empty when it found no room
    double labelX;      // where the label's middle goes
    std::string title;  // at a stretch's start: what happened there, in full
};

// The most ticks over the whole axis, whatever the stretches.
constexpr std::size_t kMaxTicks = 8;

// The marks of an axis over a drawing drawingWidth units wide whose labels
// are kLabelFontSize units high. Ticks whose label finds no room are left
// out; a stretch's start is kept, without a label when it finds no room.
constexpr double kLabelFontSize = 10;
std::vector<AxisMark> axisMarks(const std::vector<Stretch>& stretches, const AxisScale& scale, double drawingWidth);

// The width a label takes in the drawing, in DejaVu Sans, the widest of the
// page's fonts.
double axisLabelWidth(const std::string& label);

}  // namespace kvreport

#endif
