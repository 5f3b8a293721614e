// A time axis drawn in SVG (the marks from kvlnrptaxis): its line, a tick
// and label per round time, and at each stretch's start (a clock step, a
// zone's change, the steps not marked) a thin line up across the lanes with
// the times before and after it and a tooltip that tells them in full.
#ifndef KVLNRPTAXISSVG_H
#define KVLNRPTAXISSVG_H

#include <string>

#include "kvlnrptaxis.h"

namespace kvreport {

// The axis line at axisTop, from scale.left over scale.width; the marks of a
// stretch's start reach up to lanesTop.
std::string axisSvg(const std::vector<Stretch>& stretches, const AxisScale& scale, double drawingWidth, double lanesTop,
                    double axisTop);

}  // namespace kvreport

#endif
