// A time zone of the system's zone database (the files of tzdata, read by
// the date library): turns the monitor's local times into instants by the
// zone's rules, daylight saving included, and tells where its offset changes.
#ifndef KVLNRPTZONE_H
#define KVLNRPTZONE_H

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "kvlnrpttime.h"

namespace date {
class time_zone;
struct local_info;
struct sys_info;
}  // namespace date

namespace Posix {
class time_zone;
}

namespace kvreport {

// what() says which name was not found and what a name looks like.
class ZoneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where a zone's offset from UTC changes: at an instant, from one offset to
// another (local time = instant + offset).
struct ZoneChange {
    Millis at;
    Millis offsetBefore, offsetAfter;
};

class Zone {
public:
    // An IANA name such as "Europe/Berlin"; ZoneError when the database has
    // no zone of that name.
    explicit Zone(const std::string& name);

    const std::string& name() const { return name_; }
    // The instants a local time stands for: one, or two in an hour that the
    // clocks repeat; nothing for a time that they skip.
    std::optional<LocalTime> resolve(Millis local) const;
    // The local time of an instant.
    Millis localTimeOf(Millis instant) const;
    // For a local time that the clocks skip: the local times they jump from
    // and to.
    std::pair<Millis, Millis> skipAround(Millis local) const;
    // The first change of the offset after an instant, up to and including
    // until; nothing when the offset stays.
    std::optional<ZoneChange> nextChange(Millis after, Millis until) const;

private:
    void readRule();
    date::local_info localInfo(Millis local) const;
    void keepToOneSource(Millis local) const;
    date::sys_info instantInfo(Millis instant) const;

    std::string name_;
    const date::time_zone* zone_;
    // The rule after the last explicit change, which is at ruleFrom_.
    std::shared_ptr<const Posix::time_zone> rule_;
    Millis ruleFrom_ = 0;
    // Most times fall where the last one did: the local times that are
    // certainly of one offset around the last one resolved, and the instants
    // of one offset around the last one asked about. (A zone is used by one
    // thread at a time.)
    mutable Millis uniqueFrom_ = 0, uniqueTo_ = 0, uniqueOffset_ = 0;
    mutable Millis steadyFrom_ = 0, steadyTo_ = 0;
};

// "time 2026/03/29 02:30:00:000 does not exist in Europe/Berlin: its clocks
// skip from 02:00:00 to 03:00:00", for a local time that the clocks skip.
std::string skippedTimeText(const Zone& zone, Millis local);

// A time as written, with the instants it stands for in zone, or as it is
// written without one; nothing for a time that the zone's clocks skip.
std::optional<LocalTime> resolveIn(const Zone* zone, Millis local);

}  // namespace kvreport

#endif
