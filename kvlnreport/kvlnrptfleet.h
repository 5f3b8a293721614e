// A report as a whole: the hosts it covers and what is asked of them
// together. Every output (summary, page, JSON, CSV) is written from one Fleet.
#ifndef KVLNRPTFLEET_H
#define KVLNRPTFLEET_H

#include <vector>

#include "kvlnrptmodel.h"

namespace kvreport {

struct Fleet {
    // In the order of the inputs, and within an input in the order in which
    // its hosts first appear.
    std::vector<HostFigures> hosts;
};

}  // namespace kvreport

#endif
