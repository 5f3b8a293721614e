/*
 * Writes the truth of a fleet's history as one JSON object. It holds the first and last record
 * times (null when no record was made), the record count, the poll interval, each host with its
 * outages, and the incidents found among all outages. TruthWriter builds the text by hand in one
 * pass through write(), which closes the file at its end.
 */
#include "kvfleettruth.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "kvincidents.h"

namespace kvtrace {

namespace {

// The hosts' names and addresses are the fleet's own, made of letters,
// digits and dots: no text here needs escaping in JSON.
std::string quoted(const std::string& text) { return "\"" + text + "\""; }

class TruthWriter {
public:
    // plan_ refers to the generator's own options, so the generator must outlive the writer.
    TruthWriter(const std::string& path, const FleetGenerator& generator)
        : out_(path), generator_(generator), plan_(generator.options()) {}

    void write() {
        const bool none = generator_.records() == 0;
        out_.write("{\n  \"first_record\": " + (none ? "null" : time(generator_.firstAt())) +
                   ",\n  \"last_record\": " + (none ? "null" : time(generator_.lastAt())) +
                   ",\n  \"records\": " + std::to_string(generator_.records()) +
                   ",\n  \"poll_interval_ms\": " + std::to_string(plan_.pollIntervalMs) + ",\n  \"hosts\": [");
        writeHosts();
        out_.write("\n  ],\n  \"incidents\": [");
        writeIncidents();
        out_.write("\n  ]\n}\n");
        out_.close();
    }

private:
    std::string time(std::uint64_t at) const { return quoted(formatTime(addMilliseconds(plan_.start, at))); }

    // endOf is given the last record's time for an outage still open; start 120500 and end 300200
    // give duration_ms 179700.
    std::string period(const OutageSpan& outage) const {
        const std::uint64_t end = endOf(outage, generator_.lastAt());
        return "\"start\": " + time(outage.start) + ", \"end\": " + time(end) +
               ", \"duration_ms\": " + std::to_string(end - outage.start) +
               ", \"ended\": " + (outage.ongoing ? "\"ongoing\"" : "\"UP\"");
    }

    const std::string& name(std::size_t host) const { return plan_.hosts[host].host.name; }

    // Each host with its outages in the order they began.
    void writeHosts() {
        const std::vector<OutageSpan>& outages = generator_.outages();
        std::vector<std::size_t> byHost(outages.size());
        std::iota(byHost.begin(), byHost.end(), std::size_t{0});
        // A stable sort by host keeps each host's outages in the order they began: outages of
        // hosts 2, 0, 2 give indices 1, 0, 2.
        std::stable_sort(byHost.begin(), byHost.end(),
                         [&outages](std::size_t a, std::size_t b) { return outages[a].host < outages[b].host; });
        // One cursor walks the sorted indices across all hosts, since hosts are written in index
        // order; a host with no outages gets an empty list.
        auto next = byHost.begin();
        for (std::size_t host = 0; host < plan_.hosts.size(); ++host) {
            out_.write(std::string(host == 0 ? "" : ",") + "\n    {\"name\": " + quoted(name(host)) +
                       ", \"address\": " + quoted(plan_.hosts[host].host.address) + ", \"outages\": [");
            for (bool first = true; next != byHost.end() && outages[*next].host == host; ++next, first = false) {
                out_.write(std::string(first ? "" : ",") + "\n      {" + period(outages[*next]) + "}");
            }
            out_.write("]}");
        }
    }

    void writeIncidents() {
        // Each Incident names its longest outage by its index in outages().
        const std::vector<Incident> incidents = findIncidents(generator_.outages(), generator_.lastAt());
        for (std::size_t i = 0; i < incidents.size(); ++i) {
            const Incident& incident = incidents[i];
            std::string hosts;
            for (std::size_t host : incident.hosts) {
                hosts += (hosts.empty() ? "" : ", ") + quoted(name(host));
            }
            const OutageSpan& longest = generator_.outages()[incident.longest];
            out_.write(std::string(i == 0 ? "" : ",") + "\n    {\"start\": " + time(incident.start) + ", \"end\": " +
                       time(incident.end) + ", \"duration_ms\": " + std::to_string(incident.end - incident.start) +
                       ", \"hosts\": [" + hosts + "], \"outages\": " + std::to_string(incident.outages.size()) +
                       ",\n     \"longest_outage\": {\"host\": " + quoted(name(longest.host)) + ", " + period(longest) +
                       "}}");
        }
    }

    TraceFileWriter out_;
    const FleetGenerator& generator_;
    const FleetPlanOptions& plan_;
};

}  // namespace

void writeFleetTruth(const std::string& path, const FleetGenerator& generator) { TruthWriter(path, generator).write(); }

}  // namespace kvtrace
