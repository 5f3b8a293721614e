// Which outages the summary and the page list by themselves. A short history
// is listed whole, in time order; a long one by its longest outages, longest
// first, since a table of thousands is read by nobody: the whole list goes to
// the CSV and the JSON.
#ifndef KVLNRPTLISTED_H
#define KVLNRPTLISTED_H

#include <cstddef>
#include <vector>

#include "kvlnrptmodel.h"

namespace kvreport {

constexpr std::size_t kListedOutages = 20;

// The indexes of the outages to list: all of them when there are at most
// kListedOutages, else the kListedOutages longest, longest first and of equal
// ones the earlier first.
std::vector<std::size_t> listedOutages(const Periods& outages);

// Whether listedOutages leaves some out.
inline bool listsTheLongest(const Periods& outages) { return outages.size() > kListedOutages; }

}  // namespace kvreport

#endif
