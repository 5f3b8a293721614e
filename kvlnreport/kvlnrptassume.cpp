#include "kvlnrptassume.h"

namespace kvreport {

namespace {

// The model knows no status before the first UP or DOWN, and none after it
// is unknown: every unknown moment of the host lies before that event.
void assumeUp(HostFigures& host) {
    if (!host.polledBeforeStatus) {
        return;
    }
    host.assumedUp = host.unknown;
    host.up += host.unknown;
    host.unknown = 0;
    for (DayFigures& day : host.days.days) {
        day.up += day.unknown;
        day.unknown = 0;
    }
}

}  // namespace

void applyAssumption(std::vector<HostFigures>& hosts, Assumption assumption) {
    if (assumption != Assumption::UP) {
        return;
    }
    for (HostFigures& host : hosts) {
        assumeUp(host);
    }
}

std::size_t hostsWithoutStatus(const std::vector<HostFigures>& hosts) {
    std::size_t count = 0;
    for (const HostFigures& host : hosts) {
        count += host.statusSeen ? 0 : 1;
    }
    return count;
}

}  // namespace kvreport
