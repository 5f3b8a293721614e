// The truth of a fleet's history as JSON: for each host its outages as
// written, and the incidents they make (kvincidents.h). Times are written as
// kvlnscan writes them, "YYYY/MM/DD hh:mm:ss:mmm"; an outage still open at the
// last record ends there and is "ongoing". The manual page of kvtracegen
// describes the fields.
#ifndef KVFLEETTRUTH_H
#define KVFLEETTRUTH_H

#include <string>

#include "kvfleetgen.h"

namespace kvtrace {

void writeFleetTruth(const std::string& path, const FleetGenerator& generator);

}  // namespace kvtrace

#endif
