/*
 * Groups a host's periods into runs that a timeline draws as single shapes, writes each run's
 * tooltip, and lists the shapes of a host's status lane: unknown time, up time, then one shape per
 * outage run. drawnRuns walks the periods in the order given. statusShapes passes each run to
 * runText, which finds its periods by the indices the run stores.
 */
#include "kvlnrptruns.h"

#include "kvlnrpttext.h"

namespace kvreport {

std::vector<Run> drawnRuns(const Periods& periods, double unit) {
    std::vector<Run> runs;
    for (std::size_t i = 0; i < periods.size(); ++i) {
        const Period& period = periods[i];
        // A period that starts at least a unit past the run's drawn end (start plus total) opens a
        // new run. For example, with unit 1000 and a run at 0 with total 300, the limit is 1300: a
        // period at 900 joins the run, and one at 1300 starts a new run.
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
    // Whether the run is ongoing is judged by its last period alone.
    const char* ongoing = !last.ongoing ? "" : run.count == 1 ? " (ongoing)" : " (the last ongoing)";
    if (run.count == 1) {
        return std::string(what) + " " + std::to_string(run.first + 1) + ": " + first.start.text() + " to " +
               first.end.text() + ongoing + ", " + formatDuration(run.total);
    }
    return std::string(many) + " " + std::to_string(run.first + 1) + " to " + std::to_string(run.first + run.count) +
           ": " + std::to_string(run.count) + " " + many + " from " + first.start.text() + " to " + last.end.text() +
           ongoing + ", " + formatDuration(run.total) + " in all";
}

std::vector<StatusShape> statusShapes(const HostFigures& host, Millis span, double unit) {
    std::vector<StatusShape> shapes;
    // When nothing was observed, the unknown shape covers all of span even if host.unknown is 0.
    if (host.unknown > 0 || host.observed() == 0) {
        shapes.push_back(
            {"unknown", 0, host.unknown > 0 ? host.unknown : span, "status unknown: " + formatDuration(host.unknown)});
    }
    if (host.observed() > 0) {
        // Up runs from the end of the unknown time to span; the outage shapes come after it in the
        // list.
        shapes.push_back({"up", host.unknown, span,
                          "observed " + formatDuration(host.observed()) + ", availability " + availabilityText(host)});
    }
    for (const Run& run : drawnRuns(host.outages, unit)) {
        shapes.push_back({"outage", run.start, run.start + run.total, runText(host.outages, run, "outage", "outages")});
    }
    return shapes;
}

}  // namespace kvreport
