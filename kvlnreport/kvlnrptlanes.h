// The fleet page's shared timeline: every host on one time axis of instants,
// a lane per host that had an outage, worst first, the others folded into a
// line per kind (kvlnrptfold); each incident drawn as a band across the lanes
// of its hosts. Each lane is painted as a host's own status lane is, in the
// share of time of each state within one unit of the drawing (kvlnrptruns),
// and its name links to the host's section. The lanes are drawn forty to a
// picture, each with its axis, so that a long fleet prints page by page.
#ifndef KVLNRPTLANES_H
#define KVLNRPTLANES_H

#include <string>
#include <vector>

#include "kvlnrptfleet.h"
#include "kvlnrptmodel.h"

namespace kvreport {

// The time axis all hosts share: from the earliest window's start to the
// latest end of a running clock, on instants; labelled by the times as
// written of the earliest host, and on from each change of a zone's clocks.
struct SharedAxis {
    Millis start = 0;  // an instant
    Millis span = 1;
    std::vector<Stretch> stretches;
};

SharedAxis sharedAxis(const std::vector<HostFigures>& hosts);

constexpr std::size_t kLanesPerDrawing = 40;

// The timeline's pictures and legend.
std::string fleetTimeline(const Fleet& fleet);

// A name cut to at most about kShownName bytes, its start and its end kept
// (they tell "web01.txt web010(...)" from "web01.txt web01(...)"), never
// inside a UTF-8 sequence.
constexpr std::size_t kShownName = 34;
std::string shortName(const std::string& name);

}  // namespace kvreport

#endif
