#include "kvlnrptzone.h"

#include <date/ptz.h>
#include <date/tz.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>

namespace kvreport {

namespace {

using std::chrono::milliseconds;

const char kZoneDirectory[] = "/usr/share/zoneinfo/";
const std::streamsize kMaxZoneFile = 1 << 20;

date::local_time<milliseconds> localOf(Millis local) { return date::local_time<milliseconds>(milliseconds(local)); }
date::sys_time<milliseconds> instantOf(Millis instant) { return date::sys_time<milliseconds>(milliseconds(instant)); }
Millis millisOf(date::sys_seconds instant) { return milliseconds(instant.time_since_epoch()).count(); }
Millis millisOf(std::chrono::seconds offset) { return milliseconds(offset).count(); }

// A zone file (TZif, version 2 on) ends in a line with the rule of the
// changes after its last explicit one, a POSIX TZ string such as
// "CET-1CEST,M3.5.0,M10.5.0/3"; empty when there are none.
std::string ruleLine(const std::string& name) {
    std::ifstream file(kZoneDirectory + name, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(kMaxZoneFile), '\0');
    file.read(&bytes[0], kMaxZoneFile);
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    if (bytes.compare(0, 4, "TZif") != 0 || bytes.size() < 6 || bytes[4] < '2' || bytes.back() != '\n') {
        return "";
    }
    const std::size_t start = bytes.rfind('\n', bytes.size() - 2);
    return start == std::string::npos ? "" : bytes.substr(start + 1, bytes.size() - start - 2);
}

}  // namespace

Zone::Zone(const std::string& name) : name_(name) {
    try {
        zone_ = date::locate_zone(name);
        // The zone's file is read on first use: a file that cannot be read
        // counts as no zone.
        zone_->get_info(instantOf(0));
    } catch (const std::runtime_error&) {
        throw ZoneError("unknown time zone '" + name +
                        "': give a name of the system's zone database (/usr/share/zoneinfo), such as Europe/Berlin");
    }
    readRule();
}

// The date library reads a zone file's explicit changes only, which the
// files list up to 2037 or, in their slim form, only up to the last change
// of the rules; the rule line goes on from there. A rule that the library's
// reader of such lines does not take (a few zones use extensions of the
// form) leaves the zone as the explicit changes give it.
void Zone::readRule() {
    const std::string line = ruleLine(name_);
    if (line.empty()) {
        return;
    }
    try {
        rule_ = std::make_shared<const Posix::time_zone>(line);
    } catch (const std::runtime_error&) {
        return;
    }
    ruleFrom_ = millisOf(zone_->get_info(date::sys_days(date::year(9999) / 1 / 1)).begin);
}

// Local times within two days of the last explicit change are still read from
// the changes, so that the two never disagree about which side of it they are.
date::local_info Zone::localInfo(Millis local) const {
    return rule_ && local >= ruleFrom_ + 2 * kDay ? rule_->get_info(localOf(local)) : zone_->get_info(localOf(local));
}

date::sys_info Zone::instantInfo(Millis instant) const {
    return rule_ && instant >= ruleFrom_ ? rule_->get_info(instantOf(instant)) : zone_->get_info(instantOf(instant));
}

// The times cached as of one offset come from the explicit changes or from
// the rule, never from both.
void Zone::keepToOneSource(Millis local) const {
    const Millis ruleStart = ruleFrom_ + 2 * kDay;
    if (rule_ && local < ruleStart) {
        uniqueTo_ = std::min(uniqueTo_, ruleStart);
    } else if (rule_) {
        uniqueFrom_ = std::max(uniqueFrom_, ruleStart);
    }
}

// An offset's local times more than a day from its ends belong to it alone:
// no zone changes its offset by more than a day.
std::optional<LocalTime> Zone::resolve(Millis local) const {
    if (local >= uniqueFrom_ && local < uniqueTo_) {
        return LocalTime(local, local - uniqueOffset_, local - uniqueOffset_);
    }
    const date::local_info info = localInfo(local);
    switch (info.result) {
    case date::local_info::unique:
        uniqueOffset_ = millisOf(info.first.offset);
        uniqueFrom_ = millisOf(info.first.begin) + uniqueOffset_ + kDay;
        uniqueTo_ = millisOf(info.first.end) + uniqueOffset_ - kDay;
        keepToOneSource(local);
        return LocalTime(local, local - uniqueOffset_, local - uniqueOffset_);
    case date::local_info::ambiguous:
        return LocalTime(local, local - millisOf(info.first.offset), local - millisOf(info.second.offset));
    default:
        return std::nullopt;
    }
}

Millis Zone::localTimeOf(Millis instant) const { return instant + millisOf(instantInfo(instant).offset); }

std::pair<Millis, Millis> Zone::skipAround(Millis local) const {
    const date::local_info info = localInfo(local);
    const Millis change = millisOf(info.first.end);
    return {change + millisOf(info.first.offset), change + millisOf(info.second.offset)};
}

std::optional<ZoneChange> Zone::nextChange(Millis after, Millis until) const {
    if (after >= steadyFrom_ && until < steadyTo_) {
        return std::nullopt;
    }
    date::sys_info info = instantInfo(after);
    // What the rule says holds from its start on (the explicit changes end
    // there on their own).
    steadyFrom_ = rule_ && after >= ruleFrom_ ? std::max(millisOf(info.begin), ruleFrom_) : millisOf(info.begin);
    steadyTo_ = millisOf(info.end);
    while (millisOf(info.end) <= until) {
        const date::sys_info next = instantInfo(millisOf(info.end));
        if (next.offset != info.offset) {
            return ZoneChange{millisOf(info.end), millisOf(info.offset), millisOf(next.offset)};
        }
        info = next;
    }
    return std::nullopt;
}

std::optional<LocalTime> resolveIn(const Zone* zone, Millis local) {
    return zone == nullptr ? std::optional<LocalTime>(local) : zone->resolve(local);
}

std::string skippedTimeText(const Zone& zone, Millis local) {
    const std::pair<Millis, Millis> skip = zone.skipAround(local);
    return "time " + formatDateTime(local) + " does not exist in " + zone.name() + ": its clocks skip from " +
           formatDateTime(skip.first).substr(11, 8) + " to " + formatDateTime(skip.second).substr(11, 8);
}

}  // namespace kvreport
