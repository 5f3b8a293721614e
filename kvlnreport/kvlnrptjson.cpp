#include "kvlnrptjson.h"

#include <nlohmann/json.hpp>

#include "kvlnrpttext.h"

namespace kvreport {

namespace {

using nlohmann::ordered_json;

ordered_json moment(const Moment& moment) { return {{"time", moment.text}, {"at_ms", moment.at}}; }

ordered_json periods(const std::vector<Period>& list) {
    ordered_json array = ordered_json::array();
    for (const Period& period : list) {
        array.push_back({{"start", moment(period.start)},
                         {"end", moment(period.end)},
                         {"duration_ms", period.duration()},
                         {"ended", endedText(period)}});
    }
    return array;
}

template <typename T>
ordered_json orNull(const std::optional<T>& value) {
    return value ? ordered_json(*value) : ordered_json(nullptr);
}

ordered_json host(const HostFigures& host) {
    return {
        {"name", host.name},
        {"file", host.file},
        {"form", host.form.empty() ? ordered_json(nullptr) : ordered_json(host.form)},
        {"piece", host.piece},
        {"window",
         {{"from", moment(host.from)},
          {"to", moment(host.to)},
          {"duration_ms", host.span},
          {"zone", host.zone.empty() ? ordered_json(nullptr) : ordered_json(host.zone)}}},
        {"records", host.records},
        {"events", host.events},
        {"unknown_ms", host.unknown},
        {"observed_ms", host.observed()},
        {"up_ms", host.up},
        {"down_ms", host.down},
        {"availability_percent", orNull(host.availability())},
        {"outages",
         {{"count", host.outages.size()},
          {"longest_ms", host.longestOutage()},
          {"mean_time_to_recover_ms", orNull(host.meanTimeToRecover())},
          {"list", periods(host.outages)}}},
        {"link_down",
         {{"count", host.linkDowns.size()}, {"total_ms", host.linkDownTotal()}, {"list", periods(host.linkDowns)}}},
        {"auto_recoveries", host.autoRecoveries},
        {"polls", {{"count", host.polls}, {"longest_gap_ms", host.longestPollGap}}},
        {"clock_steps", host.clockSteps},
    };
}

}  // namespace

std::string reportJson(const std::vector<HostFigures>& hosts) {
    ordered_json list = ordered_json::array();
    for (const HostFigures& figures : hosts) {
        list.push_back(host(figures));
    }
    // Texts from the input are bytes, not always UTF-8: bad sequences are
    // replaced rather than refused.
    return ordered_json{{"hosts", list}}.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace kvreport
