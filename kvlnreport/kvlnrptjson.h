// The figures for scripts, as one JSON document (schema: README, "kvlnreport").
#ifndef KVLNRPTJSON_H
#define KVLNRPTJSON_H

#include <string>
#include <vector>

#include "kvlnrptmodel.h"

namespace kvreport {

// Indented by two, ending in a line feed.
std::string reportJson(const std::vector<HostFigures>& hosts);

}  // namespace kvreport

#endif
