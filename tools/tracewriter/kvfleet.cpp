#include "kvfleet.h"

#include <algorithm>

#include "kvfleettruth.h"

namespace kvtrace {

namespace {

const char* const kRoles[] = {"web", "app", "db", "cache", "mail", "gw", "lb", "mq"};
constexpr std::size_t kRoleCount = sizeof kRoles / sizeof kRoles[0];
constexpr std::uint64_t kAddressesPerBlock = 250;
constexpr std::uint64_t kMillisecondsPerDay = 86400000;
// Without --outages-per-day, the hosts' own outages (6.5 polls long on
// average) leave about a quarter of a host down at any moment across the
// fleet, and each host at most as often down as a host of a history.
constexpr std::uint64_t kFleetDownShare = 38000;
constexpr std::uint64_t kMostOwnOutageChance = 15000;
constexpr std::uint64_t kAutoRecoveryChance = 2000;
constexpr std::uint64_t kLinkBounceChance = 2000;

bool isTwin(std::size_t index) { return index % 10 == 1; }

std::size_t digits(std::uint64_t value) { return std::to_string(value).size(); }

std::string numbered(const char* role, std::uint64_t number, std::size_t width) {
    const std::string text = std::to_string(number);
    return role + std::string(width - std::min(width, text.size()), '0') + text;
}

std::string fleetAddress(std::uint64_t index) {
    const std::uint64_t block = index / kAddressesPerBlock;
    return "198." + std::to_string(18 + block / 256) + "." + std::to_string(block % 256) + "." +
           std::to_string(index % kAddressesPerBlock + 1);
}

std::uint64_t ownOutageChance(const FleetOptions& options, std::uint64_t changing) {
    if (options.outagesPerDay) {
        return *options.outagesPerDay * options.pollIntervalMs * kChanceScale / kMillisecondsPerDay;
    }
    return std::min(kMostOwnOutageChance, kFleetDownShare / std::max<std::uint64_t>(changing, 1));
}

}  // namespace

std::uint64_t maxOutagesPerDay(std::uint64_t pollIntervalMs) {
    return kMillisecondsPerDay / 2 / std::max<std::uint64_t>(pollIntervalMs, 1);
}

// Every name is a role and a number, as wide as the largest number needs and
// at least two digits, so no twin's name (one digit more) is another's.
std::vector<Host> fleetHosts(std::uint64_t count) {
    std::uint64_t twins = 0;
    for (std::size_t i = 0; i < count; ++i) {
        twins += isTwin(i) ? 1 : 0;
    }
    const std::size_t width = std::max<std::size_t>(2, digits((count - twins + kRoleCount - 1) / kRoleCount));
    std::vector<Host> hosts;
    hosts.reserve(count);
    std::uint64_t regular = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string name = isTwin(i) ? hosts[i - 1].name + "0"
                                           : numbered(kRoles[regular % kRoleCount], regular / kRoleCount + 1, width);
        regular += isTwin(i) ? 0 : 1;
        hosts.push_back({name, fleetAddress(i)});
    }
    return hosts;
}

bool isSteadyHost(std::size_t index) { return index % 4 == 3; }

FleetPlanOptions fleetPlan(const FleetOptions& options) {
    const std::vector<Host> hosts = fleetHosts(options.hosts);
    std::uint64_t changing = 0;
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        changing += isSteadyHost(i) ? 0 : 1;
    }
    const HostChances changes{ownOutageChance(options, changing), kAutoRecoveryChance, kLinkBounceChance};
    FleetPlanOptions plan;
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        const bool steady = isSteadyHost(i);
        plan.hosts.push_back({hosts[i], steady ? HostChances{} : changes, !steady});
    }
    plan.seed = options.seed;
    plan.start = options.start;
    plan.pollIntervalMs = options.pollIntervalMs;
    plan.incidents = true;
    return plan;
}

void writeFleet(const FleetOptions& options, const SampleOutput& output, const std::string& truthPath) {
    FleetGenerator generator(fleetPlan(options));
    writeRecords(output, options.records, [&generator] { return generator.next(); });
    if (!truthPath.empty()) {
        writeFleetTruth(truthPath, generator);
    }
}

}  // namespace kvtrace
