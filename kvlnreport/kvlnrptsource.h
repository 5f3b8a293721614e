// What a report says of how its hosts were read, in the summary and on the
// page: the traces it read (--trace, --live) and what a host's status was
// taken to be before its first UP or DOWN (--assume).
#ifndef KVLNRPTSOURCE_H
#define KVLNRPTSOURCE_H

#include <string>

#include "kvlnrptfleet.h"

namespace kvreport {

// "trc/KvPinger#2.trc, trc/KvPinger#1.trc: 1000000 records of text from ...
// to ..., 50 hosts; ..." for hosts read from traces; empty for output files.
std::string tracesText(const Fleet& fleet);

// With --assume up, how many hosts it took as up; without it, how many hosts
// had no status event and what --assume up would do. Empty when there is
// nothing to say.
std::string assumptionText(const Fleet& fleet);

}  // namespace kvreport

#endif
