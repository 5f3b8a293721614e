// Which hosts a report keeps (--host): those whose address, or whose name,
// equals one of those asked for, whole and exactly. "web01" keeps web01 and
// not web010, which kvlnscan's -h would keep as well. A host is matched by the
// piece it is shown by, its latest.
#ifndef KVLNRPTSELECT_H
#define KVLNRPTSELECT_H

#include <stdexcept>
#include <string>
#include <vector>

#include "kvlnrptmodel.h"

namespace kvreport {

// what() names the first address or name that matches no host.
class SelectError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The hosts asked for, in the order they were read; every host when none is
// asked for.
// SelectError when one asked for matches no host.
std::vector<HostFigures> selectHosts(std::vector<HostFigures> hosts, const std::vector<std::string>& wanted);

}  // namespace kvreport

#endif
