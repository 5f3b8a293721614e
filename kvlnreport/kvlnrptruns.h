// Periods as a timeline draws them. One unit of the drawing may hold many
// short periods, and each drawn at least a unit wide they would paint the lane
// far beyond their share of the time. So a period that begins less than a
// unit after the drawn end of the run before it joins that run, and a run is
// drawn from its first period's start, as long as its periods together: the
// painted share of the lane is their share of the time, and every period lies
// within a unit of the shape that holds it.
#ifndef KVLNRPTRUNS_H
#define KVLNRPTRUNS_H

#include <cstddef>
#include <string>
#include <vector>

#include "kvlnrptmodel.h"

namespace kvreport {

struct Run {
    std::size_t first = 0, count = 0;  // its periods, by index
    Millis start = 0;                  // where its shape begins, on the running clock
    Millis total = 0;                  // its periods' durations together: its shape's length
};

// unit: the running clock's milliseconds in one unit of the drawing.
std::vector<Run> drawnRuns(const Periods& periods, double unit);

// What a run's shape stands for, its tooltip, the periods numbered from 1:
// "outage 3: FROM to TO, DURATION" for one, "outages 3 to 7: 5 outages from
// FROM to TO, DURATION in all" for several; what is "outage", many its plural.
std::string runText(const Periods& periods, const Run& run, const char* what, const char* many);

// A shape of a host's status lane on its running clock, and its tooltip.
struct StatusShape {
    const char* cssClass;  // "unknown", "up" or "outage"
    Millis from, to;
    std::string tooltip;
};

// The shapes of a host's status lane, in the order they are drawn: its time
// of unknown status (all of span when nothing was observed), up over the
// rest when something was, and a shape per run of outages (drawnRuns).
std::vector<StatusShape> statusShapes(const HostFigures& host, Millis span, double unit);

}  // namespace kvreport

#endif
