// The fleet page's tables: the hosts down together (the worst
// kPageIncidents incidents) and the ranking of every host by down time, with
// its target met or missed and its budget when a target is set. Every host
// named links to its section (#host-N, N its place in the input, from 1).
#ifndef KVLNRPTFLEETTABLES_H
#define KVLNRPTFLEETTABLES_H

#include <cstddef>
#include <string>

#include "kvlnrptfleet.h"

namespace kvreport {

constexpr std::size_t kPageIncidents = 100;

std::string incidentTable(const Fleet& fleet);
std::string rankingTable(const Fleet& fleet);

}  // namespace kvreport

#endif
