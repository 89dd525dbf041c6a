// TimeSpan and DateTime: 100 ns ticks, local dates with their UTC offset, and the device clock.
#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace curbside {

class TimeSpan {
 public:
  static constexpr int64_t kTicksPerMillisecond = 10'000;
  static constexpr int64_t kTicksPerSecond = 1000 * kTicksPerMillisecond;
  static constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
  static constexpr int64_t kTicksPerHour = 60 * kTicksPerMinute;
  static constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;

  constexpr TimeSpan() = default;
  static constexpr TimeSpan fromTicks(int64_t ticks) { return TimeSpan(ticks); }
  // Rounded to the nearest tick; a value that is not finite or does not fit throws EngineError.
  static TimeSpan fromDays(double days);
  static TimeSpan fromHours(double hours);
  static TimeSpan fromMinutes(double minutes);
  static TimeSpan fromSeconds(double seconds);
  static TimeSpan fromMilliseconds(double milliseconds);

  constexpr int64_t ticks() const { return ticks_; }
  double totalDays() const { return double(ticks_) / double(kTicksPerDay); }
  double totalHours() const { return double(ticks_) / double(kTicksPerHour); }
  double totalMinutes() const { return double(ticks_) / double(kTicksPerMinute); }
  double totalSeconds() const { return double(ticks_) / double(kTicksPerSecond); }
  double totalMilliseconds() const { return double(ticks_) / double(kTicksPerMillisecond); }

  // Components carry the sign of the whole span: -1.5 h has hours() -1 and minutes() -30.
  int days() const { return int(ticks_ / kTicksPerDay); }
  int hours() const { return int(ticks_ / kTicksPerHour % 24); }
  int minutes() const { return int(ticks_ / kTicksPerMinute % 60); }
  int seconds() const { return int(ticks_ / kTicksPerSecond % 60); }
  int milliseconds() const { return int(ticks_ / kTicksPerMillisecond % 1000); }

  TimeSpan duration() const { return ticks_ < 0 ? -*this : *this; }

  // Overflow throws EngineError.
  TimeSpan operator+(TimeSpan o) const;
  TimeSpan operator-(TimeSpan o) const;
  TimeSpan operator-() const;
  TimeSpan& operator+=(TimeSpan o) { return *this = *this + o; }
  TimeSpan& operator-=(TimeSpan o) { return *this = *this - o; }
  constexpr auto operator<=>(const TimeSpan&) const = default;

  // [-][d.]hh:mm:ss[.fffffff]
  std::string toString() const;

 private:
  constexpr explicit TimeSpan(int64_t ticks) : ticks_(ticks) {}
  int64_t ticks_ = 0;
};

enum class DayOfWeek { sunday, monday, tuesday, wednesday, thursday, friday, saturday };

// A wall-clock date and time (years 1..9999) together with its offset from UTC. Comparisons and
// differences are between instants, so 10:00+01:00 equals 09:00Z.
class DateTime {
 public:
  static constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31T23:59:59.9999999
  static constexpr int kMaxOffsetMinutes = 14 * 60;

  // 0001-01-01T00:00:00+00:00
  constexpr DateTime() = default;
  // Fields out of range throw EngineError; use parse() for outside input.
  DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
           int millisecond = 0, int offsetMinutes = 0);
  // Local ticks since 0001-01-01; nullopt outside years 1..9999 or beyond an offset of 14 h.
  static std::optional<DateTime> fromTicks(int64_t ticks, int offsetMinutes = 0);

  // Local time with the machine's current offset, or the device clock override.
  static DateTime now();
  // The same instant as now() at offset 0.
  static DateTime utcNow();

  // "2026-12-22T22:40:30.1234567+01:00", also without or with 1..7 fractional digits, with "Z",
  // or "2026-12-22 22:40:30" (and the "T" form) without an offset, read as local time.
  // Anything else, or a value out of range, gives nullopt.
  static std::optional<DateTime> parse(std::string_view text) noexcept;

  static bool isLeapYear(int year);
  static int daysInMonth(int year, int month);

  constexpr int64_t ticks() const { return ticks_; }
  constexpr int64_t utcTicks() const {
    return ticks_ - int64_t(offsetMinutes_) * TimeSpan::kTicksPerMinute;
  }
  constexpr int offsetMinutes() const { return offsetMinutes_; }
  TimeSpan offset() const {
    return TimeSpan::fromTicks(offsetMinutes_ * TimeSpan::kTicksPerMinute);
  }

  int year() const;
  int month() const;
  int day() const;
  int hour() const { return int(ticks_ / TimeSpan::kTicksPerHour % 24); }
  int minute() const { return int(ticks_ / TimeSpan::kTicksPerMinute % 60); }
  int second() const { return int(ticks_ / TimeSpan::kTicksPerSecond % 60); }
  int millisecond() const { return int(ticks_ / TimeSpan::kTicksPerMillisecond % 1000); }
  DayOfWeek dayOfWeek() const;
  int dayOfYear() const;
  // Midnight of the same local day, same offset.
  DateTime date() const;
  TimeSpan timeOfDay() const { return TimeSpan::fromTicks(ticks_ % TimeSpan::kTicksPerDay); }

  // The same instant seen at another offset.
  DateTime toOffset(int offsetMinutes) const;
  DateTime toUniversal() const { return toOffset(0); }

  // A result outside years 1..9999 throws EngineError.
  DateTime add(TimeSpan span) const;
  DateTime addDays(double days) const { return add(TimeSpan::fromDays(days)); }
  DateTime addHours(double hours) const { return add(TimeSpan::fromHours(hours)); }
  DateTime addMinutes(double minutes) const { return add(TimeSpan::fromMinutes(minutes)); }
  DateTime addSeconds(double seconds) const { return add(TimeSpan::fromSeconds(seconds)); }
  DateTime addMilliseconds(double ms) const { return add(TimeSpan::fromMilliseconds(ms)); }
  DateTime operator+(TimeSpan span) const { return add(span); }
  DateTime operator-(TimeSpan span) const { return add(-span); }
  friend TimeSpan operator-(const DateTime& a, const DateTime& b) {
    return TimeSpan::fromTicks(a.utcTicks() - b.utcTicks());
  }

  constexpr bool operator==(const DateTime& o) const { return utcTicks() == o.utcTicks(); }
  constexpr std::strong_ordering operator<=>(const DateTime& o) const {
    return utcTicks() <=> o.utcTicks();
  }
  // Same instant, same offset: what a stored text would show.
  constexpr bool sameAs(const DateTime& o) const {
    return ticks_ == o.ticks_ && offsetMinutes_ == o.offsetMinutes_;
  }

  // "yyyy-MM-ddTHH:mm:ss.fffffff+hh:mm", read back exactly by parse().
  std::string toRoundTripString() const;
  // Tokens: yyyy yy MM M MMM MMMM dd d ddd dddd HH H mm m ss s f..fffffff zzz; text in single
  // quotes or after a backslash is copied; any other character is copied as it is.
  std::string format(std::string_view pattern) const;

 private:
  static constexpr DateTime unchecked(int64_t ticks, int offsetMinutes) {
    DateTime t;
    t.ticks_ = ticks;
    t.offsetMinutes_ = offsetMinutes;
    return t;
  }
  int64_t ticks_ = 0;
  int offsetMinutes_ = 0;
};

// Whether a set device clock goes on with real time or holds still.
enum class ClockMotion { Running, Stopped };

// The clock behind DateTime::now(). Tests and automation set it; once set it keeps running with
// real time from the moment it was set, so waiting still moves the game's day forward. A stopped
// clock reads the same time until it is set again, for tests that step the game by frames and
// must not depend on how fast the machine runs them.
class DeviceClock {
 public:
  static void setOverride(DateTime at, ClockMotion motion = ClockMotion::Running);
  static void clearOverride();
  static bool overridden();

  // The override and the real-time moment it was set, captured so it can be put back.
  struct Setting {
    std::optional<DateTime> at;
    std::chrono::steady_clock::time_point anchor;
    ClockMotion motion = ClockMotion::Running;
  };
  static Setting setting();
  static void restore(const Setting& setting);
};

// Sets the device clock for its lifetime and puts back whatever was there before.
class DeviceClockOverride {
 public:
  explicit DeviceClockOverride(DateTime at, ClockMotion motion = ClockMotion::Running);
  ~DeviceClockOverride() { DeviceClock::restore(previous_); }
  DeviceClockOverride(const DeviceClockOverride&) = delete;
  DeviceClockOverride& operator=(const DeviceClockOverride&) = delete;

 private:
  DeviceClock::Setting previous_;
};

std::ostream& operator<<(std::ostream& out, TimeSpan span);
std::ostream& operator<<(std::ostream& out, const DateTime& time);

}  // namespace curbside
