// The readable summary on standard output: with several hosts first their
// ranking by down time and the incidents, hosts down together; then per host
// its figures and its outages (the longest of them when there are many). It
// stays short for a fleet of a thousand hosts: the ranking names the worst
// kSummaryHosts, the list of incidents the worst kSummaryIncidents, and only
// the hosts of the ranking get their figures; the page and the JSON hold
// every host and incident.
#ifndef KVLNRPTTEXT_H
#define KVLNRPTTEXT_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kvlnrptfleet.h"
#include "kvlnrptmodel.h"

namespace kvreport {

constexpr std::size_t kSummaryHosts = 20;
constexpr std::size_t kSummaryIncidents = 20;
// The hosts of an incident named by the summary; the rest are counted.
constexpr std::size_t kSummaryHostsNamed = 10;

// The hosts by down time, worst first; equal ones keep their input order.
std::vector<const HostFigures*> rankByDownTime(const std::vector<HostFigures>& hosts);

// "1 host", "2 hosts": a count and the word for it.
std::string plural(std::uint64_t count, const char* one, const char* many);

// "98.32 %", rounded down, or "unknown" when nothing was observed.
std::string availabilityText(const HostFigures& host);

// How an outage or link-down period ended: "UP", or "ongoing".
std::string endedText(const Period& period);
// How it began: "DOWN", or "before" the report's period.
std::string beganText(const Period& period);
// endedText, and that it began before the period when it did.
std::string endedNote(const Period& period);

// The figures of a host as named values, in the order the summary shows
// them; with a target, how the host did against it.
std::vector<std::pair<std::string, std::string>> figureRows(const HostFigures& host,
                                                            const std::optional<Target>& target = std::nullopt);

// What was asked of the fleet, as named values: the period and the target.
std::vector<std::pair<std::string, std::string>> askedRows(const Fleet& fleet);

std::string summaryText(const Fleet& fleet);

}  // namespace kvreport

#endif
