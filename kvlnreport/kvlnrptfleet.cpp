#include "kvlnrptfleet.h"

namespace kvreport {

namespace {

constexpr std::int64_t kWhole = 1000000;

// value * numerator / kWhole, rounded down, for 0 <= numerator <= kWhole,
// without the product running out of range for any time a clock can reach.
Millis share(Millis value, std::int64_t numerator) {
    return value / kWhole * numerator + value % kWhole * numerator / kWhole;
}

}  // namespace

std::optional<Budget> budgetOf(const HostFigures& host, const Target& target) {
    if (host.observed() == 0) {
        return std::nullopt;
    }
    return Budget{share(host.observed(), kWhole - target.millionths), host.down};
}

// A window that runs backwards (a clock set back across all of it) counts
// by both its ends.
ReportPeriod settledPeriod(const ReportPeriod& asked, const std::vector<HostFigures>& hosts) {
    ReportPeriod period = asked;
    for (const HostFigures& host : hosts) {
        for (const Moment* end : {&host.from, &host.to}) {
            if (!asked.from && (!period.from || end->instant < period.from->instant)) {
                period.from = PeriodEdge{end->wall, end->instant};
            }
            if (!asked.to && (!period.to || end->instant > period.to->instant)) {
                period.to = PeriodEdge{end->wall, end->instant};
            }
        }
    }
    return period;
}

}  // namespace kvreport
