/*
 * Builds the plan of a plain history and writes its records, then, when a truth path is given, one
 * line per outage. In this plan every host shares the same chances and takes no part in incidents.
 */
#include "kvhistory.h"

namespace kvtrace {

namespace {

// Chances per poll of an answered host, in millionths.
constexpr std::uint64_t kOutageChance = 15000;
constexpr std::uint64_t kAutoRecoveryChance = 10000;

}  // namespace

FleetPlanOptions historyPlan(const HistoryOptions& options) {
    FleetPlanOptions plan;
    for (const Host& host : options.hosts) {
        // Chances are {outage, autoRecovery, linkBounce} in millionths: 1.5% of answered polls
        // start an outage, 1% an automatic recovery, none a link bounce.
        plan.hosts.push_back({host, {kOutageChance, kAutoRecoveryChance, 0}, false});
    }
    plan.seed = options.seed;
    plan.start = options.start;
    plan.pollIntervalMs = options.pollIntervalMs;
    return plan;
}

std::string renderTruth(const FleetGenerator& generator) {
    const FleetPlanOptions& plan = generator.options();
    std::string text;
    for (const OutageSpan& outage : generator.outages()) {
        text += plan.hosts[outage.host].host.name + "," + formatTime(addMilliseconds(plan.start, outage.start)) + "," +
                (outage.ongoing ? "ongoing" : formatTime(addMilliseconds(plan.start, outage.end))) + "\n";
    }
    return text;
}

void writeHistory(const HistoryOptions& options, const SampleOutput& output, const std::string& truthPath) {
    FleetGenerator generator(historyPlan(options));
    writeRecords(output, options.records, [&generator] { return generator.next(); });
    if (!truthPath.empty()) {
        writeFile(truthPath, renderTruth(generator));
    }
}

}  // namespace kvtrace
