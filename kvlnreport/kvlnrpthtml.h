// The report as one self-contained HTML page: per host a timeline drawn as
// inline SVG (status lane, link lane, poll ticks, time axis), its figures and
// its outage table. No script, no fetched resource; it prints on A4 landscape.
#ifndef KVLNRPTHTML_H
#define KVLNRPTHTML_H

#include <string>
#include <vector>

#include "kvlnrptfleet.h"
#include "kvlnrptmarkup.h"
#include "kvlnrptmodel.h"

namespace kvreport {

std::string reportPage(const Fleet& fleet, const std::string& version);

}  // namespace kvreport

#endif
