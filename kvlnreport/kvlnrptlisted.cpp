#include "kvlnrptlisted.h"

#include <algorithm>

namespace kvreport {

std::vector<std::size_t> listedOutages(const Periods& outages) {
    std::vector<std::size_t> listed;
    if (!listsTheLongest(outages)) {
        for (std::size_t i = 0; i < outages.size(); ++i) {
            listed.push_back(i);
        }
        return listed;
    }
    // Kept sorted, longest first; a later outage enters only when it is
    // longer than the shortest kept, so equal ones keep the earlier.
    const auto longer = [&outages](std::size_t a, std::size_t b) {
        return outages[a].duration() > outages[b].duration();
    };
    for (std::size_t i = 0; i < outages.size(); ++i) {
        if (listed.size() == kListedOutages && !longer(i, listed.back())) {
            continue;
        }
        listed.insert(std::upper_bound(listed.begin(), listed.end(), i, longer), i);
        if (listed.size() > kListedOutages) {
            listed.pop_back();
        }
    }
    return listed;
}

}  // namespace kvreport
