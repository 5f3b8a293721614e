#include "kvlnrptruns.h"

namespace kvreport {

std::vector<Run> drawnRuns(const Periods& periods, double unit) {
    std::vector<Run> runs;
    for (std::size_t i = 0; i < periods.size(); ++i) {
        const Period& period = periods[i];
        if (runs.empty() ||
            static_cast<double>(period.start.at) >= static_cast<double>(runs.back().start + runs.back().total) + unit) {
            runs.push_back({i, 0, period.start.at, 0});
        }
        ++runs.back().count;
        runs.back().total += period.duration();
    }
    return runs;
}

}  // namespace kvreport
