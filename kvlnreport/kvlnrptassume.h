// What a host's status is before its first UP or DOWN (--assume). The monitor
// writes a status event only when a host changes state, so a host that it
// polled all along and that never changed has none, and its status stays
// unknown. "--assume up" takes a host that the monitor polled before its first
// status event as up from the start of its history until that event: the time
// its status was unknown becomes up time, on its days as well.
#ifndef KVLNRPTASSUME_H
#define KVLNRPTASSUME_H

#include <cstddef>
#include <vector>

#include "kvlnrptfleet.h"
#include "kvlnrptmodel.h"

namespace kvreport {

void applyAssumption(std::vector<HostFigures>& hosts, Assumption assumption);

// The hosts whose history holds no UP or DOWN at all.
std::size_t hostsWithoutStatus(const std::vector<HostFigures>& hosts);

}  // namespace kvreport

#endif
