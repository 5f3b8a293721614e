#include "kvlnrptpercent.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace kvreport {

namespace {

// up * 10000 stays exact in 64 bits for anything observed below some 29,000
// years, which every window on the calendar is; only a clock stepping back
// and forth runs longer.
constexpr Millis kExactLimit = std::numeric_limits<Millis>::max() / 10000;

}  // namespace

std::int64_t hundredthsRoundedDown(Millis up, Millis observed) {
    if (up >= observed) {
        return 10000;
    }
    if (observed <= kExactLimit) {
        return up * 10000 / observed;
    }
    const long double share = static_cast<long double>(up) * 10000 / static_cast<long double>(observed);
    return std::min<std::int64_t>(static_cast<std::int64_t>(std::floor(share)), 9999);
}

std::string availabilityText(Millis up, Millis observed) {
    if (observed <= 0) {
        return "unknown";
    }
    const std::int64_t hundredths = hundredthsRoundedDown(up, observed);
    char text[32];
    std::snprintf(text, sizeof(text), "%lld.%02lld %%", static_cast<long long>(hundredths / 100),
                  static_cast<long long>(hundredths % 100));
    return text;
}

}  // namespace kvreport
