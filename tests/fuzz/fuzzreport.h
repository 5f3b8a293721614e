// What both of kvlnreport's fuzz targets check of every host in its JSON.
#ifndef KVFUZZREPORT_H
#define KVFUZZREPORT_H

#include <nlohmann/json.hpp>

namespace kvfuzz {

// The unknown, up and down times add up to the host's span, and its outages,
// none of negative duration, to its down time; else fail(target, ...).
void checkHostTime(const char* target, const nlohmann::json& host);

}  // namespace kvfuzz

#endif
