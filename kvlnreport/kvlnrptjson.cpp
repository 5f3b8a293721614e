/*
 * Writes a Fleet's figures into a ByteSink as one JSON document, a piece at a time through
 * JsonWriter. writeReportJson opens the top object and writes the source, period and target
 * members. It then writes an object for each host and one for each incident. Small values are
 * built whole as ordered_json and dumped on one line, while host objects, outage and link-down
 * blocks and their period lists are opened and closed member by member. JsonWriter keeps a stack
 * of closing brackets and a flag for the innermost container, so each open needs a matching close,
 * and finish comes last.
 */
#include "kvlnrptjson.h"

#include <nlohmann/json.hpp>

#include "kvlnrptincidents.h"
#include "kvlnrpttarget.h"
#include "kvlnrpttext.h"

namespace kvreport {

namespace {

using nlohmann::ordered_json;

// Texts from the input are bytes, not always UTF-8: bad sequences are
// replaced rather than refused.
std::string dumped(const ordered_json& value) {
    // An indent of -1 gives compact one-line output, and ensure_ascii false keeps non-ASCII bytes
    // as they are rather than escaping them.
    return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

// Writes a document a member at a time: containers opened and closed in
// turn, each member on a line of its own, a value given whole on one line.
class JsonWriter {
public:
    explicit JsonWriter(const ByteSink& sink) : out_(sink) {}

    // An object ('{') or array ('['): a member when key is given, else an
    // element or the document itself.
    void open(const char* key, char bracket) {
        // Only the document itself opens with an empty stack, so it gets no separator, line break
        // or key before its bracket.
        if (!closers_.empty()) {
            next(key);
        }
        out_.add(std::string(1, bracket));
        // The stack's length is the nesting depth that indent() turns into two spaces a level.
        closers_.push_back(bracket == '{' ? '}' : ']');
        // A new container holds nothing yet, so its first member will follow a bare line feed
        // rather than ",\n".
        empty_ = true;
    }
    void close() {
        const char closer = closers_.back();
        closers_.pop_back();
        // The closer is popped before indent() is called, so it lines up with the parent's
        // members. For example, a list at depth 3 closes indented by 4 spaces. An empty container
        // closes right after its bracket, as "[]" or "{}".
        out_.add((empty_ ? "" : "\n" + indent()) + closer);
        // The closed container is itself a member of its parent, so the parent's next member needs
        // a comma.
        empty_ = false;
    }
    void member(const char* key, const ordered_json& value) {
        next(key);
        out_.add(dumped(value));
    }
    void element(const ordered_json& value) { member(nullptr, value); }
    void finish() {
        // Adds the document's closing line feed and flushes the buffer; it belongs after the
        // outermost close.
        out_.add("\n");
        out_.flush();
    }

private:
    std::string indent() const { return std::string(2 * closers_.size(), ' '); }
    void next(const char* key) {
        // A second member at depth 2 gets ",\n    \"key\": ". The key goes through dumped so that
        // it is quoted and escaped like any string. Elements get no key.
        out_.add((empty_ ? "\n" : ",\n") + indent() + (key != nullptr ? dumped(key) + ": " : ""));
        empty_ = false;
    }

    SinkBuffer out_;
    std::string closers_;  // the closing bracket of each container open
    bool empty_ = true;    // nothing written yet in the innermost container
};

// The moment's text together with its instant in milliseconds.
ordered_json moment(const Moment& moment) { return {{"time", moment.text()}, {"at_ms", moment.at}}; }

template <typename T>
ordered_json orNull(const std::optional<T>& value) {
    // An absent optional becomes JSON null rather than a default value.
    return value ? ordered_json(*value) : ordered_json(nullptr);
}

ordered_json period(const Period& period) {
    return {{"start", moment(period.start)},
            {"end", moment(period.end)},
            {"duration_ms", period.duration()},
            {"ended", endedText(period)},
            {"began", beganText(period)}};
}

void periodList(JsonWriter& json, const Periods& periods) {
    json.open("list", '[');
    for (const Period& each : periods) {
        json.element(period(each));
    }
    json.close();
}

void outages(JsonWriter& json, const HostFigures& host) {
    json.open("outages", '{');
    // The count is the list's size; the periods themselves follow under "list".
    json.member("count", host.outages.size());
    json.member("longest_ms", host.longestOutage());
    // Null when the host's figures give no mean time to recover.
    json.member("mean_time_to_recover_ms", orNull(host.meanTimeToRecover()));
    periodList(json, host.outages);
    json.close();
}

void linkDowns(JsonWriter& json, const HostFigures& host) {
    json.open("link_down", '{');
    json.member("count", host.linkDowns.size());
    json.member("total_ms", host.linkDownTotal());
    periodList(json, host.linkDowns);
    json.close();
}

// How the host did against the target: met true or false, or null when its
// status was never observed, with the budget in milliseconds (null then).
ordered_json budget(const HostFigures& host, const Target& target) {
    const std::optional<Budget> budget = budgetOf(host, target);
    if (!budget) {
        return {{"met", nullptr},
                {"allowed_ms", nullptr},
                {"used_ms", nullptr},
                {"left_ms", nullptr},
                {"exceeded_ms", nullptr}};
    }
    // met, left and exceeded come from the Budget itself; allowed and used are its stored fields.
    return {{"met", budget->met()},
            {"allowed_ms", budget->allowed},
            {"used_ms", budget->used},
            {"left_ms", budget->left()},
            {"exceeded_ms", budget->exceeded()}};
}

ordered_json reportPeriod(const std::optional<ReportPeriod>& period) {
    if (!period) {
        return nullptr;
    }
    // from and to are the written times, formatted, while the duration is the difference of the
    // two instants.
    return {{"from", formatDateTime(period->start().written)},
            {"to", formatDateTime(period->end().written)},
            {"duration_ms", period->end().instant - period->start().instant},
            {"last", period->last ? ordered_json(period->lastText) : ordered_json(nullptr)},
            {"zone", period->zone.empty() ? ordered_json(nullptr) : ordered_json(period->zone)}};
}

ordered_json target(const Fleet& fleet) {
    if (!fleet.target) {
        return nullptr;
    }
    const TargetTally tally = tallyOf(fleet.hosts, *fleet.target);
    // Millionths divided by 10000 give a percent: 999500 becomes 99.95.
    return {{"percent", static_cast<double>(fleet.target->millionths) / 10000.0},
            {"hosts_met", tally.met},
            {"hosts_missed", tally.missed},
            {"hosts_not_judged", tally.unobserved}};
}

void writeHost(JsonWriter& json, const HostFigures& host, const std::optional<Target>& target) {
    json.open(nullptr, '{');
    json.member("name", host.name);
    // An empty file, form or zone string is written as null rather than "".
    json.member("file", host.file.empty() ? ordered_json(nullptr) : ordered_json(host.file));
    json.member("form", host.form.empty() ? ordered_json(nullptr) : ordered_json(host.form));
    json.member("piece", host.piece);
    json.member("window", {{"from", moment(host.from)},
                           {"to", moment(host.to)},
                           {"duration_ms", host.span},
                           {"zone", host.zone.empty() ? ordered_json(nullptr) : ordered_json(host.zone)}});
    json.member("records", host.records);
    json.member("events", host.events);
    json.member("unknown_ms", host.unknown);
    json.member("observed_ms", host.observed());
    json.member("up_ms", host.up);
    json.member("down_ms", host.down);
    json.member("availability_percent", orNull(host.availability()));
    // The budget is null when the fleet has no target at all, and all-null fields when the host
    // was never observed.
    json.member("budget", target ? budget(host, *target) : ordered_json(nullptr));
    outages(json, host);
    linkDowns(json, host);
    json.member("auto_recoveries", host.autoRecoveries);
    json.member("polls", {{"count", host.polls}, {"longest_gap_ms", host.longestPollGap}});
    json.member("clock_steps", host.clockSteps);
    json.member("status_event", host.statusSeen);
    json.member("assumed_up_ms", host.assumedUp);
    json.close();
}

// How the hosts were read: from which traces, and what --assume took.
void writeSource(JsonWriter& json, const Fleet& fleet) {
    if (fleet.traces) {
        const TraceSource& traces = *fleet.traces;
        json.member("traces", {{"files", traces.files},
                               {"from", formatDateTime(traces.from)},
                               {"to", formatDateTime(traces.to)},
                               {"records", traces.records},
                               {"no_host_event", traces.noHostEvent},
                               {"other_kinds", traces.otherKinds},
                               {"hosts", traces.hosts}});
    } else {
        json.member("traces", nullptr);
    }
    json.member("assume", fleet.assumption == Assumption::UP ? "up" : "unknown");
}

// An outage of an incident: its host's name and its number in that host's
// list, from 1.
ordered_json outageOf(const Fleet& fleet, const OutageRef& ref) {
    // ref.host indexes fleet.hosts, and the zero-based outage index is shown from 1.
    return {{"host", fleet.hosts[ref.host].name}, {"outage", ref.outage + 1}};
}

ordered_json incident(const Fleet& fleet, std::size_t index) {
    const Incident& incident = fleet.incidents[index];
    ordered_json hosts = ordered_json::array(), outages = ordered_json::array();
    for (const std::size_t host : incident.hosts) {
        hosts.push_back(fleet.hosts[host].name);
    }
    for (const OutageRef& ref : incident.outages) {
        outages.push_back(outageOf(fleet, ref));
    }
    // The host and number pair is extended by update with the outage's own period fields, so the
    // longest outage is one flat object.
    ordered_json longest = outageOf(fleet, incident.longest);
    longest.update(period(outageAt(fleet.hosts, incident.longest)));
    // Incidents are numbered from 1 in the order of fleet.incidents, the same numbers the writer's
    // loop gives them.
    return {{"number", index + 1},
            {"start", incidentStart(fleet.hosts, incident).text()},
            {"end", incidentEnd(fleet.hosts, incident).text()},
            {"duration_ms", incidentDuration(fleet.hosts, incident)},
            {"hosts", hosts},
            {"outages", outages},
            {"longest", longest}};
}

}  // namespace

void writeReportJson(const Fleet& fleet, const ByteSink& sink) {
    JsonWriter json(sink);
    // The top-level object is opened with no key; each later member goes inside it.
    json.open(nullptr, '{');
    writeSource(json, fleet);
    json.member("period", reportPeriod(fleet.period));
    json.member("target", target(fleet));
    json.open("hosts", '[');
    for (const HostFigures& host : fleet.hosts) {
        // Each host is streamed as its own object inside the hosts array.
        writeHost(json, host, fleet.target);
    }
    json.close();
    json.open("incidents", '[');
    for (std::size_t i = 0; i < fleet.incidents.size(); ++i) {
        json.element(incident(fleet, i));
    }
    json.close();
    // This close ends the top-level object, after the incidents array is closed.
    json.close();
    json.finish();
}

}  // namespace kvreport
