// Availability as the report shows it: up time over observed time in percent,
// rounded down to two decimals, so that "100.00 %" means no down time at all
// and a single second down in a month still shows as "99.99 %".
#ifndef KVLNRPTPERCENT_H
#define KVLNRPTPERCENT_H

#include <cstdint>
#include <string>

#include "kvlnrpttime.h"

namespace kvreport {

// up <= observed; the hundredths of a percent, rounded down: 0 to 10000.
std::int64_t hundredthsRoundedDown(Millis up, Millis observed);

// "98.32 %", or "unknown" when nothing was observed.
std::string availabilityText(Millis up, Millis observed);

}  // namespace kvreport

#endif
