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

ReportPeriod settledPeriod(const ReportPeriod& asked, const std::vector<HostFigures>& hosts) {
    ReportPeriod period = asked;
    for (const HostFigures& host : hosts) {
        if (!asked.from && (!period.from || host.from.instant < period.from->instant)) {
            period.from = PeriodEdge{host.from.wall, host.from.instant};
        }
        if (!asked.to && (!period.to || host.to.instant > period.to->instant)) {
            period.to = PeriodEdge{host.to.wall, host.to.instant};
        }
    }
    return period;
}

}  // namespace kvreport
