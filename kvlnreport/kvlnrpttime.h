// The monitor's times as kvlnscan writes them, "YYYY/MM/DD hh:mm:ss:mmm",
// taken as milliseconds on the calendar of the monitor's local time: a day
// always has 24 hours. Only a zone (kvlnrptzone) turns them into instants.
#ifndef KVLNRPTTIME_H
#define KVLNRPTTIME_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace kvreport {

using Millis = std::int64_t;

constexpr std::size_t kDateTimeLength = 23;
constexpr Millis kSecond = 1000;
constexpr Millis kMinute = 60 * kSecond;
constexpr Millis kHour = 60 * kMinute;
constexpr Millis kDay = 24 * kHour;

// A time as written and the instants it may stand for. Without a zone a time
// is its own instant; in an hour that a zone's clocks repeat it stands for
// two, the earlier (summer time) and the later (winter time).
struct LocalTime {
    // A time taken as it is written.
    LocalTime(Millis time) : written(time), earlier(time), later(time) {}  // NOLINT(google-explicit-constructor)
    LocalTime(Millis written, Millis earlier, Millis later) : written(written), earlier(earlier), later(later) {}

    Millis written, earlier, later;
};

// Milliseconds since 1970/01/01 00:00:00:000 for exactly kDateTimeLength
// characters holding a real calendar date and time; nothing otherwise.
std::optional<Millis> parseDateTime(const char* text, std::size_t length);
// The start of a real calendar day of the years the monitor's form can
// write (1 to 9999), in milliseconds since 1970/01/01, and the milliseconds
// of a real time of day (at most 23:59:59:999); nothing for any other: year 0
// or 10000, 30 February, 24:00.
std::optional<Millis> dayStart(unsigned year, unsigned month, unsigned day);
std::optional<Millis> timeOfDay(unsigned hour, unsigned minute, unsigned second, unsigned millisecond);
// parseDateTime for a stream of times, most of them of the same day as the
// one before: the day's count is kept and only the time of day is read anew.
class DateTimeReader {
public:
    std::optional<Millis> parse(const char* text, std::size_t length);

private:
    char date_[10] = {};
    Millis day_ = 0;
};

// Whether a text begins the way a date-time does ("2026/"), so that a wrong
// one is told apart from a column that holds no date-time at all.
bool beginsLikeDateTime(const char* text, std::size_t length);

// "YYYY/MM/DD hh:mm:ss:mmm"
std::string formatDateTime(Millis time);
// "hh:mm:ss.mmm", with "Nd " before it from one day on.
std::string formatDuration(Millis duration);

}  // namespace kvreport

#endif
