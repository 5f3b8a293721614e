/*
 * Builds two summary sentences about how a fleet's hosts were read. One names the trace files and
 * gives the record and host counts; the other tells how hosts without an UP or DOWN were treated.
 * Each returns empty text when there is nothing to say, so a caller can leave the line out.
 */
#include "kvlnrptsource.h"

#include "kvlnrptassume.h"
#include "kvlnrpttext.h"

namespace kvreport {

namespace {

// Counts hosts that have any assumed-up time, not the length of that time.
std::size_t hostsAssumedUp(const std::vector<HostFigures>& hosts) {
    std::size_t count = 0;
    for (const HostFigures& host : hosts) {
        count += host.assumedUp > 0 ? 1 : 0;
    }
    return count;
}

}  // namespace

std::string tracesText(const Fleet& fleet) {
    if (!fleet.traces) {
        return "";
    }
    const TraceSource& traces = *fleet.traces;
    std::string files;
    for (const std::string& file : traces.files) {
        // A separator goes only between file names.
        files += (files.empty() ? "" : ", ") + file;
    }
    // The reported count is added only when it differs from the number of hosts the traces held.
    const std::string reported =
        fleet.hosts.size() == traces.hosts ? "" : ", " + std::to_string(fleet.hosts.size()) + " reported";
    return "read " + files + ": " + plural(traces.records, "record", "records") + " of text from " +
           formatDateTime(traces.from) + " to " + formatDateTime(traces.to) + ", " +
           plural(traces.hosts, "host", "hosts") + reported + "; passed over " +
           plural(traces.noHostEvent, "text", "texts") + " of no host event and " +
           plural(traces.otherKinds, "record", "records") + " of other kinds";
}

std::string assumptionText(const Fleet& fleet) {
    const std::size_t silent = hostsWithoutStatus(fleet.hosts);
    if (fleet.assumption == Assumption::UP) {
        return "--assume up: " + plural(hostsAssumedUp(fleet.hosts), "host", "hosts") +
               " polled before their first UP or DOWN taken as up until it (" + plural(silent, "host", "hosts") +
               " had none at all)";
    }
    // Without --assume up, a fleet where every host had a status event gives empty text.
    if (silent == 0) {
        return "";
    }
    return std::to_string(silent) + " of " + plural(fleet.hosts.size(), "host", "hosts") +
           " had no status event (UP or DOWN), so their availability is unknown; --assume up would take a host "
           "that the monitor polled as up until its first status event";
}

}  // namespace kvreport
