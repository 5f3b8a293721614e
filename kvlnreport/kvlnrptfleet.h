// A report as a whole: the hosts it covers and what is asked of them
// together. Every output (summary, page, JSON, CSV) is written from one Fleet.
#ifndef KVLNRPTFLEET_H
#define KVLNRPTFLEET_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kvlnrptmodel.h"

namespace kvreport {

// An availability target in millionths of the observed time: 99.9 % is
// 999000. Held as a whole number so that met or missed never hangs on how a
// decimal fraction rounds.
struct Target {
    std::int64_t millionths = 0;
};

// What a target allows a host: the down time it may have in its observed time,
// rounded down to the millisecond, against the down time it had.
struct Budget {
    Millis allowed = 0;
    Millis used = 0;
    bool met() const { return used <= allowed; }
    Millis exceeded() const { return used > allowed ? used - allowed : 0; }
    Millis left() const { return used < allowed ? allowed - used : 0; }
};

// Nothing when the host's status was never observed: such a host neither
// meets nor misses a target.
std::optional<Budget> budgetOf(const HostFigures& host, const Target& target);

// One outage of one host.
struct OutageRef {
    std::size_t host = 0;    // index into Fleet::hosts
    std::size_t outage = 0;  // index into that host's outages
};

// Outages of different hosts that overlap in time, taken together: when A's
// overlaps B's and B's overlaps C's, the three are one incident. Times compare
// as instants (Moment::instant); kvlnrptincidents finds them.
struct Incident {
    std::vector<std::size_t> hosts;  // indexes into Fleet::hosts, each once, in the order they went down
    std::vector<OutageRef> outages;  // in the order they began, never empty; a host may be down more than once
    OutageRef last;                  // the outage that ended last
    OutageRef longest;               // by duration, the earliest of equals
};

// What a host's status is taken to be before its first UP or DOWN (--assume).
enum class Assumption { UNKNOWN, UP };

// What a read of the monitor's traces found besides its hosts (--trace,
// --live).
struct TraceSource {
    std::vector<std::string> files;  // those read, the older first
    Millis from = 0, to = 0;         // the first and the last record of text, as written
    std::uint64_t records = 0;       // records of text, the ones that may show an event
    std::uint64_t noHostEvent = 0;   // of them, those that show no event of a host
    std::uint64_t otherKinds = 0;    // records of other kinds, passed over
    std::size_t hosts = 0;           // the hosts they name, also those that --host leaves out
};

struct Fleet {
    // In the order of the inputs, and within an input in the order in which
    // its hosts first appear.
    std::vector<HostFigures> hosts;
    // Worst first: by the number of hosts, then the longer, then the earlier.
    std::vector<Incident> incidents;
    std::optional<Target> target;
    // The period the figures cover, its open ends where the histories begin
    // and end (settledPeriod); nothing: the whole histories.
    std::optional<ReportPeriod> period;
    // How the hosts were read: what --assume took, and for traces what they
    // held (nothing for kvlnscan's output files).
    Assumption assumption = Assumption::UNKNOWN;
    std::optional<TraceSource> traces;
};

// The period asked for, an open end set to the earliest start or the latest
// end of the hosts' windows.
ReportPeriod settledPeriod(const ReportPeriod& asked, const std::vector<HostFigures>& hosts);

}  // namespace kvreport

#endif
