#include "kvlnrptcsv.h"

#include "kvlnrpttext.h"

namespace kvreport {

const char kCsvHeader[] = "host,start,end,duration_ms,ended,began\r\n";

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
    SinkBuffer out(sink);
    out.add(kCsvHeader);
    for (const HostFigures& host : fleet.hosts) {
        const std::string name = csvField(host.name) + ",";
        for (const Period& outage : host.outages) {
            out.add(name + outage.start.text() + "," + outage.end.text() + "," + std::to_string(outage.duration()) +
                    "," + endedText(outage) + "," + beganText(outage) + "\r\n");
        }
    }
    out.flush();
}

}  // namespace kvreport
