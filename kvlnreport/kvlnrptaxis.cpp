#include "kvlnrptaxis.h"

namespace kvreport {

namespace {

// Round steps, shortest first. Steps of a day or more fall on midnight.
const Millis kSteps[] = {
    kSecond,     2 * kSecond, 5 * kSecond,  10 * kSecond, 15 * kSecond, 30 * kSecond, kMinute,
    2 * kMinute, 5 * kMinute, 10 * kMinute, 15 * kMinute, 30 * kMinute, kHour,        2 * kHour,
    3 * kHour,   6 * kHour,   12 * kHour,   kDay,         2 * kDay,     7 * kDay,     14 * kDay,
    30 * kDay,   91 * kDay,   365 * kDay,   3650 * kDay,
};

Millis chooseStep(Millis span) {
    for (Millis step : kSteps) {
        if (span / step < static_cast<Millis>(kMaxTicks)) {
            return step;
        }
    }
    return span / static_cast<Millis>(kMaxTicks - 1) + 1;
}

// "YYYY/MM/DD hh:mm:ss:mmm" cut to what the step shows.
std::string label(Millis time, Millis step, bool showDate) {
    const std::string full = formatDateTime(time);
    if (step >= kDay) {
        return full.substr(0, 10);
    }
    const std::string clock = step >= kMinute ? full.substr(11, 5) : full.substr(11, 8);
    return showDate ? full.substr(5, 5) + " " + clock : clock;
}

Millis floorDiv(Millis a, Millis b) { return (a >= 0 ? a : a - (b - 1)) / b; }

}  // namespace

std::vector<Tick> axisTicks(Millis start, Millis span) {
    std::vector<Tick> ticks;
    if (span <= 0) {
        return ticks;
    }
    const Millis step = chooseStep(span);
    const bool severalDays = floorDiv(start, kDay) != floorDiv(start + span, kDay);
    for (Millis time = (floorDiv(start - 1, step) + 1) * step; time <= start + span; time += step) {
        ticks.push_back({time - start, label(time, step, severalDays)});
    }
    return ticks;
}

}  // namespace kvreport
