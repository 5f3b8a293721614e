// The time axis of a timeline: labels on round seconds, minutes, hours or
// days, as many as suit the span.
#ifndef KVLNRPTAXIS_H
#define KVLNRPTAXIS_H

#include <string>
#include <vector>

#include "kvlnrpttime.h"

namespace kvreport {

struct Tick {
    Millis at;  // milliseconds after the window's start
    std::string label;
};

// The ticks of the round step that gives at most kMaxTicks of them over
// [start, start + span]; times are wall-clock milliseconds.
constexpr std::size_t kMaxTicks = 8;
std::vector<Tick> axisTicks(Millis start, Millis span);

}  // namespace kvreport

#endif
