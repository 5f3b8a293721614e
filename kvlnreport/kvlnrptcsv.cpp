/*
 * Writes the outage CSV through a SinkBuffer. Each host name is quoted once by csvField, and each
 * row then joins an outage's start, end, duration in milliseconds, ended and began texts, and its
 * incident number from IncidentNumbers.
 */
#include "kvlnrptcsv.h"

#include "kvlnrptincidents.h"
#include "kvlnrpttext.h"

namespace kvreport {

const char kCsvHeader[] = "host,start,end,duration_ms,ended,began,incident\r\n";

// For example, a,b becomes "a,b", and a"b becomes "a""b"; text needing no quotes comes back
// unchanged.
std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c == '"' ? "\"\"" : std::string(1, c);
    }
    return quoted + "\"";
}

void writeOutageCsv(const Fleet& fleet, const ByteSink& sink) {
    const IncidentNumbers incidents(fleet);
    SinkBuffer out(sink);
    out.add(kCsvHeader);
    for (std::size_t host = 0; host < fleet.hosts.size(); ++host) {
        const std::string name = csvField(fleet.hosts[host].name) + ",";
        const Periods& outages = fleet.hosts[host].outages;
        for (std::size_t i = 0; i < outages.size(); ++i) {
            // Incident 0 means the outage belongs to no incident, and its field is left empty.
            const std::size_t incident = incidents.of(host, i);
            out.add(name + outages[i].start.text() + "," + outages[i].end.text() + "," +
                    std::to_string(outages[i].duration()) + "," + endedText(outages[i]) + "," + beganText(outages[i]) +
                    "," + (incident > 0 ? std::to_string(incident) : "") + "\r\n");
        }
    }
    out.flush();
}

}  // namespace kvreport
