// Calendar arithmetic, the round-trip text form, pattern formatting and the device clock.
#include "engine/core/date_time.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "engine/core/engine_error.h"

namespace curbside {
namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

// Converts between calendar fields, text and 64-bit counts of 100 ns ticks. A DateTime keeps local
// ticks plus its offset in minutes, so the fields are worked out from the ticks on request, while
// changes of offset go through UTC. Parsing checks syntax, then ranges, and then builds the value;
// arithmetic checks for overflow and range before a result is returned. The current time comes
// from the system clock or from one process-wide override guarded by a mutex, and that override
// also supplies the offset for text that has none.
constexpr int64_t kTicksPerDay = TimeSpan::kTicksPerDay;
constexpr int64_t kTicksPerMinute = TimeSpan::kTicksPerMinute;
// The same distance as kFirstDayFromUnix: 719'162 days of 864'000'000'000 ticks.
constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01 in ticks
constexpr int kFirstDayFromUnix = -719'162;                   // 0001-01-01 in days from 1970

// Shared by the TimeSpan factories: scales to ticks and rounds, so 1.5 seconds becomes 15'000'000.
// NaN and infinities are caught by the same check as values that are too large.
TimeSpan fromUnits(double value, int64_t ticksPerUnit, const char* unit) {
  const double ticks = std::round(value * double(ticksPerUnit));
  // 2^63 is exactly representable; anything at or past it does not fit an int64.
  if (!std::isfinite(ticks) || ticks >= 9.2233720368547758e18 || ticks < -9.2233720368547758e18)
    throw EngineError("TimeSpan out of range: " + std::to_string(value) + " " + unit);
  // The range check has to come first, because converting a double that does not fit an int64 is
  // undefined behaviour.
  return TimeSpan::fromTicks(static_cast<int64_t>(ticks));
}

// Days since 0001-01-01, which is day 0; 1970-01-01 gives 719'162. The date must already be a real
// one, as nothing is checked here.
int64_t dayNumber(int year, int month, int day) {
  const year_month_day ymd{std::chrono::year{year}, std::chrono::month(unsigned(month)),
                           std::chrono::day(unsigned(day))};
  return sys_days(ymd).time_since_epoch().count() - kFirstDayFromUnix;
}

// The inverse of dayNumber. The division drops the time of day, and it truncates towards zero, so
// ticks must not be negative.
year_month_day civil(int64_t ticks) {
  return year_month_day{sys_days(days(ticks / kTicksPerDay + kFirstDayFromUnix))};
}

bool validOffset(int offsetMinutes) {
  return offsetMinutes >= -DateTime::kMaxOffsetMinutes &&
         offsetMinutes <= DateTime::kMaxOffsetMinutes;
}

// Offsets are kept in whole minutes, so a zone offset with odd seconds is rounded: 3'629 s becomes
// 60 min. The clamp keeps the result acceptable to validOffset.
int offsetFromGmtoff(long seconds) {
  const long minutes = std::lround(double(seconds) / 60.0);
  return int(std::clamp<long>(minutes, -DateTime::kMaxOffsetMinutes, DateTime::kMaxOffsetMinutes));
}

int machineOffsetNow() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&t, &local)) return 0;
  return offsetFromGmtoff(local.tm_gmtoff);
}

// A function-local static is built on first use, so the clock also works when called while other
// static objects are being initialised.
std::mutex& clockMutex() {
  static std::mutex m;
  return m;
}
DeviceClock::Setting& clockSetting() {
  static DeviceClock::Setting s;
  return s;
}

// The offset a wall-clock time without one is read at: the device clock's while it is set,
// otherwise what the machine's zone had on that date.
int localOffsetFor(int year, int month, int day, int hour, int minute, int second) {
  if (auto set = DeviceClock::setting().at) return set->offsetMinutes();
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // A negative value has mktime work out whether daylight saving time applied on that date.
  tm.tm_isdst = -1;
  // Where mktime gives no answer, the machine's present offset stands in.
  if (std::mktime(&tm) == std::time_t(-1)) return machineOffsetNow();
  return offsetFromGmtoff(tm.tm_gmtoff);
}

// Reads exactly `count` ASCII digits at `pos`.
bool readDigits(std::string_view s, size_t& pos, int count, int& out) {
  if (pos + size_t(count) > s.size()) return false;
  int value = 0;
  for (int i = 0; i < count; ++i) {
    const char c = s[pos + size_t(i)];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  // Position and output change after a full match; a failed read leaves both as they were.
  pos += size_t(count);
  out = value;
  return true;
}

// A mismatch leaves pos alone, so callers can try alternatives one after another, as parse does
// with 'T' and ' '.
bool expect(std::string_view s, size_t& pos, char c) {
  if (pos >= s.size() || s[pos] != c) return false;
  ++pos;
  return true;
}

// Non-negative values only; zero-padded to width, however wide a pattern asks for.
void appendNumber(std::string& out, int64_t value, int width) {
  const std::string digits = std::to_string(value);
  // The width is a minimum and cuts nothing off: 7 at width 2 gives "07", 2026 at width 3 gives
  // "2026".
  if (int(digits.size()) < width) out.append(size_t(width) - digits.size(), '0');
  out += digits;
}

// The run length picks the form: -90 minutes gives "-1" for one z, "-01" for two and "-01:30" from
// three on. The sign is written first and the rest uses the magnitude, so the minutes carry no
// second sign.
void appendOffset(std::string& out, int offsetMinutes, int run) {
  out += offsetMinutes < 0 ? '-' : '+';
  const int magnitude = std::abs(offsetMinutes);
  appendNumber(out, magnitude / 60, run == 1 ? 1 : 2);
  if (run >= 3) {
    out += ':';
    appendNumber(out, magnitude % 60, 2);
  }
}

constexpr std::array<const char*, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<const char*, 7> kDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};

// Three pattern letters give the short name, "Mar"; more give the full one, "March".
void appendName(std::string& out, const char* name, int run) {
  out += run == 3 ? std::string_view(name).substr(0, 3) : std::string_view(name);
}

}  // namespace

// --- TimeSpan ---

TimeSpan TimeSpan::fromDays(double v) {
  return fromUnits(v, kTicksPerDay, "days");
}
TimeSpan TimeSpan::fromHours(double v) {
  return fromUnits(v, kTicksPerHour, "hours");
}
TimeSpan TimeSpan::fromMinutes(double v) {
  return fromUnits(v, kTicksPerMinute, "minutes");
}
TimeSpan TimeSpan::fromSeconds(double v) {
  return fromUnits(v, kTicksPerSecond, "seconds");
}
TimeSpan TimeSpan::fromMilliseconds(double v) {
  return fromUnits(v, kTicksPerMillisecond, "milliseconds");
}

TimeSpan TimeSpan::operator+(TimeSpan o) const {
  int64_t sum;
  // The builtin reports overflow instead of running into undefined signed arithmetic.
  if (__builtin_add_overflow(ticks_, o.ticks_, &sum))
    throw EngineError("TimeSpan overflow: " + toString() + " + " + o.toString());
  return TimeSpan(sum);
}

TimeSpan TimeSpan::operator-(TimeSpan o) const {
  int64_t difference;
  if (__builtin_sub_overflow(ticks_, o.ticks_, &difference))
    throw EngineError("TimeSpan overflow: " + toString() + " - " + o.toString());
  return TimeSpan(difference);
}

TimeSpan TimeSpan::operator-() const {
  // Going through the checked subtraction makes negating the most negative span throw, since its
  // positive counterpart does not fit.
  return TimeSpan() - *this;
}

// The sign is written once and the parts come from the magnitude: minus one and a half days gives
// "-1.12:00:00".
std::string TimeSpan::toString() const {
  // Unsigned so that the most negative span still has a magnitude.
  const uint64_t magnitude = ticks_ < 0 ? 0 - uint64_t(ticks_) : uint64_t(ticks_);
  std::string out = ticks_ < 0 ? "-" : "";
  const uint64_t whole = magnitude / uint64_t(kTicksPerDay);
  if (whole > 0) out += std::to_string(whole) + ".";
  // Less than a day remains here, so the value fits the signed type appendNumber takes.
  const int64_t rest = int64_t(magnitude % uint64_t(kTicksPerDay));
  appendNumber(out, rest / kTicksPerHour, 2);
  out += ':';
  appendNumber(out, rest / kTicksPerMinute % 60, 2);
  out += ':';
  appendNumber(out, rest / kTicksPerSecond % 60, 2);
  // The fraction is left out when zero and otherwise has seven digits: half a second gives
  // ".5000000".
  if (rest % kTicksPerSecond != 0) {
    out += '.';
    appendNumber(out, rest % kTicksPerSecond, 7);
  }
  return out;
}

// --- DateTime ---

bool DateTime::isLeapYear(int year) {
  // By this rule 2000 is a leap year and 1900 is not.
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DateTime::daysInMonth(int year, int month) {
  constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Guards the table index; a length of 0 also means that no day of such a month is valid.
  if (month < 1 || month > 12) return 0;
  return month == 2 && isLeapYear(year) ? 29 : kDays[size_t(month - 1)];
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                   int offsetMinutes) {
  // The month is tested before daysInMonth is asked, and the whole check precedes dayNumber, which
  // relies on a real date.
  const bool valid = year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
                     day <= daysInMonth(year, month) && hour >= 0 && hour < 24 && minute >= 0 &&
                     minute < 60 && second >= 0 && second < 60 && millisecond >= 0 &&
                     millisecond < 1000 && validOffset(offsetMinutes);
  if (!valid) {
    std::array<char, 96> text{};
    std::snprintf(text.data(), text.size(), "%d-%d-%d %d:%d:%d.%d offset %d min", year, month, day,
                  hour, minute, second, millisecond, offsetMinutes);
    throw EngineError(std::string("DateTime out of range: ") + text.data());
  }
  // The tick constants are 64-bit, so these products are not computed in int, where a day's ticks
  // would overflow.
  ticks_ = dayNumber(year, month, day) * kTicksPerDay + hour * TimeSpan::kTicksPerHour +
           minute * kTicksPerMinute + second * TimeSpan::kTicksPerSecond +
           millisecond * TimeSpan::kTicksPerMillisecond;
  offsetMinutes_ = offsetMinutes;
}

std::optional<DateTime> DateTime::fromTicks(int64_t ticks, int offsetMinutes) {
  // Reports failure without throwing; toOffset and add turn an empty result into their own errors.
  if (ticks < 0 || ticks > kMaxTicks || !validOffset(offsetMinutes)) return std::nullopt;
  return unchecked(ticks, offsetMinutes);
}

DateTime DateTime::now() {
  // One copy of the setting is used throughout, so time, anchor and motion belong together even if
  // another thread changes the clock meanwhile.
  const DeviceClock::Setting set = DeviceClock::setting();
  if (set.at) {
    const auto elapsed = set.motion == ClockMotion::Stopped
                             ? std::chrono::steady_clock::duration::zero()
                             : std::chrono::steady_clock::now() - set.anchor;
    const int64_t elapsedTicks =
        std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() / 100;
    // The start is lowered before the elapsed time is added, so the sum stops at kMaxTicks: 5
    // ticks before the end with 20 elapsed gives kMaxTicks - 20 + 20.
    const int64_t ticks = std::min(set.at->ticks(), kMaxTicks - elapsedTicks) + elapsedTicks;
    return unchecked(ticks, set.at->offsetMinutes());
  }
  const int64_t utc = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                              .count() /
                          100 +
                      kUnixEpochTicks;
  const int offset = machineOffsetNow();
  // unchecked() tests nothing, so the clamp is what keeps the local time within the supported
  // years.
  return unchecked(std::clamp<int64_t>(utc + offset * kTicksPerMinute, 0, kMaxTicks), offset);
}

DateTime DateTime::utcNow() {
  return now().toUniversal();
}

std::optional<DateTime> DateTime::parse(std::string_view s) noexcept {
  try {
    size_t pos = 0;
    int year, month, day, hour, minute, second;
    // The tests run left to right and stop at the first failure; each successful read moves pos to
    // where the next one starts.
    if (!readDigits(s, pos, 4, year) || !expect(s, pos, '-') || !readDigits(s, pos, 2, month) ||
        !expect(s, pos, '-') || !readDigits(s, pos, 2, day))
      return std::nullopt;
    if (!expect(s, pos, 'T') && !expect(s, pos, ' ')) return std::nullopt;
    if (!readDigits(s, pos, 2, hour) || !expect(s, pos, ':') || !readDigits(s, pos, 2, minute) ||
        !expect(s, pos, ':') || !readDigits(s, pos, 2, second))
      return std::nullopt;

    int64_t fraction = 0;  // in ticks
    if (expect(s, pos, '.')) {
      int digits = 0;
      while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
        // An eighth digit would be finer than a tick, so the text is refused rather than rounded.
        if (++digits > 7) return std::nullopt;
        fraction = fraction * 10 + (s[pos++] - '0');
      }
      if (digits == 0) return std::nullopt;
      // Scales a short fraction up to ticks: ".25" reads as 25 and becomes 2'500'000.
      for (; digits < 7; ++digits) fraction *= 10;
    }

    // Stays empty when the text names no offset, which differs from an explicit offset of 0.
    std::optional<int> offset;
    if (expect(s, pos, 'Z')) {
      offset = 0;
    } else if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
      const int sign = s[pos++] == '-' ? -1 : 1;
      int offsetHours, offsetMinutes;
      if (!readDigits(s, pos, 2, offsetHours) || !expect(s, pos, ':') ||
          !readDigits(s, pos, 2, offsetMinutes) || offsetMinutes >= 60)
        return std::nullopt;
      // The sign applies to the combined minutes, so "-00:30" gives -30 although its hours are
      // zero.
      offset = sign * (offsetHours * 60 + offsetMinutes);
      if (!validOffset(*offset)) return std::nullopt;
    }
    // Leftover characters make the whole text invalid.
    if (pos != s.size()) return std::nullopt;

    // Checked before the offset lookup and the constructor, so bad fields give nullopt without an
    // exception. Four digits already keep the year at 9999 or below.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) ||
        hour > 23 || minute > 59 || second > 59)
      return std::nullopt;
    if (!offset) offset = localOffsetFor(year, month, day, hour, minute, second);
    DateTime result(year, month, day, hour, minute, second, 0, *offset);
    // The constructor takes milliseconds at the finest, so the fraction is added as ticks. It is
    // under one second and cannot carry into the next field.
    result.ticks_ += fraction;
    return result;
  } catch (...) {
    // The function is noexcept, so an exception that got out would end the program.
    return std::nullopt;
  }
}

int DateTime::year() const {
  return int(civil(ticks_).year());
}
int DateTime::month() const {
  return int(unsigned(civil(ticks_).month()));
}
int DateTime::day() const {
  return int(unsigned(civil(ticks_).day()));
}

// The enum starts at sunday, so 1 is added to the day number: day 0 gives 1, monday, and day 6
// gives 0, sunday.
DayOfWeek DateTime::dayOfWeek() const {
  // 0001-01-01 was a Monday.
  return DayOfWeek((ticks_ / kTicksPerDay + 1) % 7);
}

int DateTime::dayOfYear() const {
  // Counts from 1, so 31 December is 365, or 366 in a leap year.
  return int(ticks_ / kTicksPerDay - dayNumber(year(), 1, 1)) + 1;
}

DateTime DateTime::date() const {
  return unchecked(ticks_ - ticks_ % kTicksPerDay, offsetMinutes_);
}

DateTime DateTime::toOffset(int offsetMinutes) const {
  // 10:00 at +60 is 09:00 UTC and becomes 11:00 at +120. The UTC value may itself lie outside the
  // supported years; what fromTicks checks is the final local value.
  const int64_t ticks = utcTicks() + int64_t(offsetMinutes) * kTicksPerMinute;
  if (auto moved = fromTicks(ticks, offsetMinutes)) return *moved;
  throw EngineError("DateTime out of range: " + toRoundTripString() + " at offset " +
                    std::to_string(offsetMinutes) + " min");
}

DateTime DateTime::add(TimeSpan span) const {
  int64_t ticks;
  // Overflow of the 64-bit sum and a result outside the supported years end in the same error. The
  // offset is kept as it is, even across a daylight saving change.
  if (!__builtin_add_overflow(ticks_, span.ticks(), &ticks)) {
    if (auto moved = fromTicks(ticks, offsetMinutes_)) return *moved;
  }
  throw EngineError("DateTime out of range: " + toRoundTripString() + " + " + span.toString());
}

std::string DateTime::toRoundTripString() const {
  const year_month_day ymd = civil(ticks_);
  // Hours and minutes are taken from the magnitude, as % on a negative offset would give negative
  // minutes.
  const int magnitude = std::abs(offsetMinutes_);
  std::array<char, 48> text{};
  const int n =
      std::snprintf(text.data(), text.size(), "%04d-%02u-%02uT%02d:%02d:%02d.%07lld%c%02d:%02d",
                    int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()), hour(), minute(),
                    second(), (long long)(ticks_ % TimeSpan::kTicksPerSecond),
                    offsetMinutes_ < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
  // A negative count from snprintf means failure and gives an empty string.
  return std::string(text.data(), size_t(std::max(n, 0)));
}

std::string DateTime::format(std::string_view pattern) const {
  const year_month_day ymd = civil(ticks_);
  const int y = int(ymd.year()), mo = int(unsigned(ymd.month())), d = int(unsigned(ymd.day()));
  std::string out;
  for (size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    if (c == '\'') {
      const size_t close = pattern.find('\'', i + 1);
      // A quote without a partner runs to the end of the pattern; i then lands past the end and
      // the loop stops.
      const size_t end = close == std::string_view::npos ? pattern.size() : close;
      out += pattern.substr(i + 1, end - i - 1);
      i = end + 1;
      continue;
    }
    if (c == '\\') {
      // A backslash at the very end has nothing to copy and is dropped.
      if (i + 1 < pattern.size()) out += pattern[i + 1];
      i += 2;
      continue;
    }
    // Measures the run of equal characters, whose length selects the form below.
    size_t end = i;
    while (end < pattern.size() && pattern[end] == c) ++end;
    const int run = int(end - i);
    switch (c) {
      case 'y':
        // For 2005, "y" gives "5", "yy" gives "05" and "yyyy" gives "2005".
        if (run <= 2)
          appendNumber(out, y % 100, run);
        else
          appendNumber(out, y, run);
        break;
      case 'M':
        if (run <= 2)
          appendNumber(out, mo, run);
        else
          appendName(out, kMonthNames[size_t(mo - 1)], run);
        break;
      case 'd':
        if (run <= 2)
          appendNumber(out, d, run);
        else
          appendName(out, kDayNames[size_t(dayOfWeek())], run);
        break;
      case 'H':
        // Longer runs are treated as two letters, so "HHH" prints the same as "HH".
        appendNumber(out, hour(), std::min(run, 2));
        break;
      case 'm':
        appendNumber(out, minute(), std::min(run, 2));
        break;
      case 's':
        appendNumber(out, second(), std::min(run, 2));
        break;
      case 'f': {
        const int digits = std::min(run, 7);
        int64_t fraction = ticks_ % TimeSpan::kTicksPerSecond;
        // Digits are cut off, not rounded, so .9999999 shown with "fff" is 999 and does not spill
        // into the next second. Leading zeros come back through the width.
        for (int k = digits; k < 7; ++k) fraction /= 10;
        appendNumber(out, fraction, digits);
        break;
      }
      case 'z':
        appendOffset(out, offsetMinutes_, run);
        break;
      default:
        out.append(size_t(run), c);
        break;
    }
    i = end;
  }
  return out;
}

// --- DeviceClock ---

void DeviceClock::setOverride(DateTime at, ClockMotion motion) {
  std::lock_guard lock(clockMutex());
  // The moment of setting is stored as the anchor from which now() measures elapsed time.
  clockSetting() = Setting{at, std::chrono::steady_clock::now(), motion};
}

void DeviceClock::clearOverride() {
  std::lock_guard lock(clockMutex());
  // A default Setting has no time in it, which now() and localOffsetFor take as a sign to use the
  // machine's clock and zone.
  clockSetting() = Setting{};
}

bool DeviceClock::overridden() {
  std::lock_guard lock(clockMutex());
  return clockSetting().at.has_value();
}

DeviceClock::Setting DeviceClock::setting() {
  std::lock_guard lock(clockMutex());
  // Returned by value while the lock is held, so no caller keeps a reference to the shared state.
  return clockSetting();
}

void DeviceClock::restore(const Setting& setting) {
  std::lock_guard lock(clockMutex());
  // The old anchor comes back too, so a running override continues as if it had not been replaced
  // in between.
  clockSetting() = setting;
}

// The previous setting is captured before the new one replaces it. Nested overrides must end in
// reverse order, as scopes do, for the right one to come back.
DeviceClockOverride::DeviceClockOverride(DateTime at, ClockMotion motion)
    : previous_(DeviceClock::setting()) {
  DeviceClock::setOverride(at, motion);
}

std::ostream& operator<<(std::ostream& out, TimeSpan span) {
  return out << span.toString();
}
std::ostream& operator<<(std::ostream& out, const DateTime& time) {
  return out << time.toRoundTripString();
}

}  // namespace curbside
