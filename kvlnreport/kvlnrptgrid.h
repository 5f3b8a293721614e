// The fleet page's grid of hosts by days: when the period spans two days or
// more, a row per host that had an outage (worst first, as the timeline's
// lanes) and a column per calendar day as written, each cell coloured by the
// host's availability that day with its figures on hover; the hosts that
// never went down are counted below it, a line per kind.
#ifndef KVLNRPTGRID_H
#define KVLNRPTGRID_H

#include <cstddef>
#include <string>

#include "kvlnrptfleet.h"

namespace kvreport {

// Days a grid holds: two months fit an A4 landscape page.
constexpr std::size_t kGridMaxDays = 62;

// The grid and its legend; a note instead when the period touches more days
// than a grid holds; nothing for a period shorter than two days.
std::string dayGrid(const Fleet& fleet);

}  // namespace kvreport

#endif
