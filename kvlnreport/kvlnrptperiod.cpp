#include "kvlnrptperiod.h"

#include <algorithm>

#include "kvlnrptzone.h"

namespace kvreport {

namespace {

// The longest number --last takes: nine digits of days stay far within the
// range of a millisecond count.
constexpr std::size_t kMaxLengthDigits = 9;

bool allDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

Millis unitOf(char unit) {
    switch (unit) {
    case 's':
        return kSecond;
    case 'm':
        return kMinute;
    case 'h':
        return kHour;
    case 'd':
        return kDay;
    default:
        return 0;
    }
}

// A time of the command line as an instant in the zone; of two, the earlier
// or the later.
PeriodEdge edgeOf(const char* option, Millis written, const Zone* zone, bool later) {
    const std::optional<LocalTime> time = resolveIn(zone, written);
    if (!time) {
        throw PeriodError(std::string(option) + ": " + skippedTimeText(*zone, written));
    }
    return {written, later ? time->later : time->earlier};
}

// The edge a length before an end: as written, the local time of its instant.
PeriodEdge edgeBefore(const PeriodEdge& end, Millis length, const Zone* zone) {
    const Millis instant = end.instant - length;
    return {zone != nullptr ? zone->localTimeOf(instant) : end.written - length, instant};
}

}  // namespace

std::optional<Millis> parsePeriodTime(const std::string& text) {
    // The monitor's form, completed with the parts that may be left out.
    const std::string full = text.size() == 16 ? text + ":00:000" : text.size() == 19 ? text + ":000" : text;
    return parseDateTime(full.data(), full.size());
}

std::optional<Millis> parsePeriodLength(const std::string& text) {
    const std::string number = text.empty() ? "" : text.substr(0, text.size() - 1);
    const Millis unit = text.empty() ? 0 : unitOf(text.back());
    if (unit == 0 || !allDigits(number) || number.size() > kMaxLengthDigits) {
        return std::nullopt;
    }
    const Millis count = std::stoll(number);
    if (count == 0) {
        return std::nullopt;
    }
    return count * unit;
}

ReportPeriod resolvePeriod(const PeriodRequest& request, const Zone* zone) {
    ReportPeriod period;
    period.zone = zone != nullptr ? zone->name() : "";
    period.last = request.last;
    period.lastText = request.lastText;
    if (request.from) {
        period.from = edgeOf("--from", *request.from, zone, false);
    }
    if (request.to) {
        period.to = edgeOf("--to", *request.to, zone, true);
        if (request.last) {
            period.from = edgeBefore(*period.to, *request.last, zone);
        }
    }
    return period;
}

void endPeriodAt(ReportPeriod& period, const PeriodEdge& end, const Zone* zone) {
    period.to = end;
    period.from = edgeBefore(end, *period.last, zone);
}

void requirePeriodMeetsHistory(const ReportPeriod& period, const LocalTime& from, const LocalTime& to,
                               const std::string& input) {
    // A history whose window runs backwards (a clock set back across all of
    // it) is taken between its two ends. One that touches the period at a
    // single instant has nothing in it, unless the history is that instant.
    const Millis first = std::min(from.earlier, to.later), last = std::max(from.earlier, to.later);
    const Millis start = std::max(period.start().instant, first), end = std::min(period.end().instant, last);
    if (start < end || (start == end && first == last)) {
        return;
    }
    throw PeriodError(input + ": the period from " + periodEndsText(period) + " lies outside its history, " +
                      formatDateTime(from.written) + " to " + formatDateTime(to.written));
}

std::string periodEndsText(const ReportPeriod& period) {
    return (period.from ? formatDateTime(period.from->written) : "the start") + " to " +
           (period.to ? formatDateTime(period.to->written) : "the end");
}

}  // namespace kvreport
