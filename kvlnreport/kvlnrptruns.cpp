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

std::string runText(const Periods& periods, const Run& run, const char* what, const char* many) {
    const Period& first = periods[run.first];
    const Period& last = periods[run.first + run.count - 1];
    const char* ongoing = !last.ongoing ? "" : run.count == 1 ? " (ongoing)" : " (the last ongoing)";
    if (run.count == 1) {
        return std::string(what) + " " + std::to_string(run.first + 1) + ": " + first.start.text() + " to " +
               first.end.text() + ongoing + ", " + formatDuration(run.total);
    }
    return std::string(many) + " " + std::to_string(run.first + 1) + " to " + std::to_string(run.first + run.count) +
           ": " + std::to_string(run.count) + " " + many + " from " + first.start.text() + " to " + last.end.text() +
           ongoing + ", " + formatDuration(run.total) + " in all";
}

}  // namespace kvreport
