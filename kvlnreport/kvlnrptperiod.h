// The period a report covers (--from, --to, --last): the times the command
// line gives, read in the monitor's form, and the instants they stand for.
//
// An end that is not given is open: the histories' own start or end. --last
// ends at --to or, without it, where the histories end, which is known only
// once their windows are read; such a period awaits its end until then.
#ifndef KVLNRPTPERIOD_H
#define KVLNRPTPERIOD_H

#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "kvlnrpttime.h"

namespace kvreport {

class Zone;

// A usage error: a time the command line gives that the zone's clocks skip.
// Or, once the histories are read, a period that lies outside one of them.
class PeriodError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the command line asks for; every part may be missing.
struct PeriodRequest {
    std::optional<Millis> from, to;  // times as written (parsePeriodTime)
    std::optional<Millis> last;      // a length (parsePeriodLength)
    std::string lastText;            // --last as given, "24h"
    bool asked() const { return from || to || last; }
};

// One end of a period: the time as written and the instant it stands for.
struct PeriodEdge {
    Millis written = 0;
    Millis instant = 0;
};

// The ends of an open period, beyond any time a history can hold.
constexpr PeriodEdge kOpenStart{std::numeric_limits<Millis>::min(), std::numeric_limits<Millis>::min()};
constexpr PeriodEdge kOpenEnd{std::numeric_limits<Millis>::max(), std::numeric_limits<Millis>::max()};

struct ReportPeriod {
    std::optional<PeriodEdge> from, to;  // nothing: open
    std::optional<Millis> last;          // the length of --last
    std::string lastText;
    std::string zone;  // the zone that resolved the times; empty without

    PeriodEdge start() const { return from.value_or(kOpenStart); }
    PeriodEdge end() const { return to.value_or(kOpenEnd); }
    // --last without --to: its end is where the histories end.
    bool awaitsEnd() const { return last && !to; }
    bool covers(Millis instant) const { return instant >= start().instant && instant <= end().instant; }
};

// "YYYY/MM/DD hh:mm", seconds and milliseconds optional ("hh:mm:ss",
// "hh:mm:ss:mmm"), a real calendar time; nothing for any other text.
std::optional<Millis> parsePeriodTime(const std::string& text);
// A whole number of seconds, minutes, hours or days above 0: "30s", "90m",
// "24h", "7d"; nothing for any other text.
std::optional<Millis> parsePeriodLength(const std::string& text);

// The period of a request, its times turned into instants in zone (nullptr:
// taken as written): --from at the earlier of two instants that a repeated
// hour gives, --to at the later, so that every time written between the two
// lies inside. PeriodError for a time that the zone's clocks skip.
ReportPeriod resolvePeriod(const PeriodRequest& request, const Zone* zone);
// Gives a period that awaits its end the end where the histories end.
void endPeriodAt(ReportPeriod& period, const PeriodEdge& end, const Zone* zone);

// PeriodError, naming the input, when the period does not meet the history
// from..to, or only at one instant.
void requirePeriodMeetsHistory(const ReportPeriod& period, const LocalTime& from, const LocalTime& to,
                               const std::string& input);

// "2026/12/01 02:00:00:000 to 2026/12/02 02:00:00:000", an open end as
// "the start" or "the end".
std::string periodEndsText(const ReportPeriod& period);

}  // namespace kvreport

#endif
