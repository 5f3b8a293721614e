#include "kvlnrptzone.h"

#include <date/tz.h>

#include <chrono>

namespace kvreport {

namespace {

using std::chrono::milliseconds;

date::local_time<milliseconds> localOf(Millis local) { return date::local_time<milliseconds>(milliseconds(local)); }
date::sys_time<milliseconds> instantOf(Millis instant) { return date::sys_time<milliseconds>(milliseconds(instant)); }
Millis millisOf(date::sys_seconds instant) { return milliseconds(instant.time_since_epoch()).count(); }
Millis millisOf(std::chrono::seconds offset) { return milliseconds(offset).count(); }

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
}

std::optional<LocalTime> Zone::resolve(Millis local) const {
    const date::local_info info = zone_->get_info(localOf(local));
    switch (info.result) {
    case date::local_info::unique:
        return LocalTime(local, local - millisOf(info.first.offset), local - millisOf(info.first.offset));
    case date::local_info::ambiguous:
        return LocalTime(local, local - millisOf(info.first.offset), local - millisOf(info.second.offset));
    default:
        return std::nullopt;
    }
}

std::pair<Millis, Millis> Zone::skipAround(Millis local) const {
    const date::local_info info = zone_->get_info(localOf(local));
    const Millis change = millisOf(info.first.end);
    return {change + millisOf(info.first.offset), change + millisOf(info.second.offset)};
}

std::optional<ZoneChange> Zone::nextChange(Millis after, Millis until) const {
    date::sys_info info = zone_->get_info(instantOf(after));
    while (millisOf(info.end) <= until) {
        const date::sys_info next = zone_->get_info(info.end);
        if (next.offset != info.offset) {
            return ZoneChange{millisOf(info.end), millisOf(info.offset), millisOf(next.offset)};
        }
        info = next;
    }
    return std::nullopt;
}

}  // namespace kvreport
