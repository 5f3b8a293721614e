/*
 * Checks that one host object from a report's JSON accounts for its time: the window's duration
 * must equal the unknown, up and down milliseconds together, and the listed outages must sum to
 * the down time. Any mismatch calls fail, which aborts.
 */
#include "fuzzreport.h"

#include <cstdint>

#include "fuzzsupport.h"

namespace kvfuzz {

void checkHostTime(const char* target, const nlohmann::json& host) {
    const auto span = host.at("window").at("duration_ms").get<std::int64_t>();
    const auto down = host.at("down_ms").get<std::int64_t>();
    if (host.at("unknown_ms").get<std::int64_t>() + host.at("up_ms").get<std::int64_t>() + down != span) {
        fail(target, "unknown, up and down time do not add up to the span");
    }
    // The sum is in 64-bit milliseconds. For example, down_ms 500 with outages of 200 and 300
    // passes, while 200 and 250 fails at the comparison below.
    std::int64_t outages = 0;
    for (const auto& outage : host.at("outages").at("list")) {
        outages += outage.at("duration_ms").get<std::int64_t>();
        if (outage.at("duration_ms").get<std::int64_t>() < 0) {
            fail(target, "an outage of negative duration");
        }
    }
    if (outages != down) {
        fail(target, "the outages do not add up to the down time");
    }
}

}  // namespace kvfuzz
