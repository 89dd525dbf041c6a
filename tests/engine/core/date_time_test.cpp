// DateTime and TimeSpan: the stored text form, calendar arithmetic, instants across offsets and
// the device clock the daily reward reads.
#include "engine/core/date_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>

#include "engine/core/engine_error.h"

namespace curbside {
namespace {

// Exercises DateTime, TimeSpan and the DeviceClock behind DateTime::now(). Most tests get their
// dates from at(), which throws EngineError on text that does not parse, so a mistyped literal
// fails its test instead of reading an empty optional. Results are often compared as round-trip
// text, because == looks at the instant and would miss a wrong offset. The clock is shared state:
// tests change it through DeviceClockOverride objects, whose scopes nest and put the previous
// clock back when they end.
DateTime at(std::string_view text) {
  auto parsed = DateTime::parse(text);
  if (!parsed) throw EngineError("test date does not parse: " + std::string(text));
  return *parsed;
}

TEST(DateTime, RoundTripTextIsReadBackByteForByte) {
  // The list takes in both ends of the year range, both extreme offsets of 14 hours, offsets that
  // are not whole hours, and fractions down to the seventh digit.
  for (std::string_view text :
       {"2026-12-22T22:40:30.1234567+01:00", "0001-01-01T00:00:00.0000000+00:00",
        "9999-12-31T23:59:59.9999999-14:00", "2024-02-29T12:00:00.0000001+05:45",
        "2000-06-15T08:09:10.5000000-03:30", "1999-12-31T23:59:59.0000000+14:00"}) {
    EXPECT_EQ(at(text).toRoundTripString(), text);
  }
  const DateTime t = at("2026-12-22T22:40:30.1234567+01:00");
  EXPECT_EQ(t.year(), 2026);
  EXPECT_EQ(t.month(), 12);
  EXPECT_EQ(t.day(), 22);
  EXPECT_EQ(t.hour(), 22);
  EXPECT_EQ(t.minute(), 40);
  EXPECT_EQ(t.second(), 30);
  // The fraction .1234567 gives 123 whole milliseconds; the rest is dropped.
  EXPECT_EQ(t.millisecond(), 123);
  EXPECT_EQ(t.offsetMinutes(), 60);
  EXPECT_EQ(t.dayOfWeek(), DayOfWeek::tuesday);
  // 22 December is nine days before the end of a 365-day year: 365 - 9 = 356.
  EXPECT_EQ(t.dayOfYear(), 356);
}

TEST(DateTime, ParseAcceptsShorterFractionsZuluAndLocalForms) {
  // Fixes the local offset at 120 minutes, so the forms without an offset read as +02:00 whatever
  // zone the machine is in.
  DeviceClockOverride clock(DateTime(2026, 1, 1, 0, 0, 0, 0, 120));
  struct Case {
    std::string_view text, roundTrip;
  };
  for (auto c : {Case{"2026-12-22T22:40:30+01:00", "2026-12-22T22:40:30.0000000+01:00"},
                 Case{"2026-12-22T22:40:30.5Z", "2026-12-22T22:40:30.5000000+00:00"},
                 Case{"2026-12-22T22:40:30.123-07:00", "2026-12-22T22:40:30.1230000-07:00"},
                 Case{"2026-12-22T22:40:30-00:00", "2026-12-22T22:40:30.0000000+00:00"},
                 // Without an offset the time is local, at the device clock's offset.
                 Case{"2026-12-22 22:40:30", "2026-12-22T22:40:30.0000000+02:00"},
                 Case{"2026-12-22T22:40:30.25", "2026-12-22T22:40:30.2500000+02:00"}}) {
    EXPECT_EQ(at(c.text).toRoundTripString(), c.roundTrip) << c.text;
  }
}

TEST(DateTime, LocalFormKeepsItsWallClockWithTheMachineZone) {
  // An override left in place would supply the offset instead of the machine's zone, and the test
  // would no longer cover that path. The offset itself is not checked, since it differs between
  // machines.
  ASSERT_FALSE(DeviceClock::overridden());
  const DateTime t = at("2026-06-15 12:34:56");
  EXPECT_EQ(t.hour(), 12);
  EXPECT_EQ(t.minute(), 34);
  EXPECT_EQ(t.day(), 15);
}

TEST(DateTime, ParseRejectsMalformedOrOutOfRangeText) {
  using namespace std::string_view_literals;
  // The sv suffix keeps the length of each literal. Without it the entry ending in \0 would be cut
  // at that byte and become valid text. Several entries sit one step past a limit, such as offset
  // +14:01, second 60, and an eighth fraction digit.
  for (std::string_view bad : {""sv,
                               "garbage"sv,
                               "2026-12-22"sv,
                               "2026-13-01T00:00:00Z"sv,
                               "2026-00-10T00:00:00Z"sv,
                               "2026-01-32T00:00:00Z"sv,
                               "2026-04-31T00:00:00Z"sv,
                               "2025-02-29T00:00:00Z"sv,
                               "1900-02-29T00:00:00Z"sv,
                               "0000-01-01T00:00:00Z"sv,
                               "2026-01-01T24:00:00Z"sv,
                               "2026-01-01T23:60:00Z"sv,
                               "2026-01-01T23:59:60Z"sv,
                               "2026-01-01T10:00:00+14:01"sv,
                               "2026-01-01T10:00:00-15:00"sv,
                               "2026-01-01T10:00:00+01:60"sv,
                               "2026-01-01T10:00:00+0100"sv,
                               "2026-01-01T10:00:00+1"sv,
                               "2026-01-01T10:00:00.Z"sv,
                               "2026-01-01T10:00:00.12345678Z"sv,
                               "2026-12-22T22:40:30.1234567+01:00x"sv,
                               "2026-12-22T22:40:30Z "sv,
                               " 2026-12-22T22:40:30Z"sv,
                               "2026-12-22T22:40:30Z\0"sv,
                               "2026-1-22T22:40:30Z"sv,
                               "2026-12-22t22:40:30Z"sv,
                               "2026-12-22T22:40:30z"sv,
                               "+026-12-22T22:40:30Z"sv,
                               "2026-12-22T22:4a:30Z"sv}) {
    EXPECT_EQ(DateTime::parse(bad), std::nullopt) << '"' << bad << '"';
  }
}

TEST(DateTime, ArithmeticCrossesMonthYearAndLeapDays) {
  struct Case {
    std::string_view start;
    TimeSpan step;
    std::string_view result;
  };
  const auto day = TimeSpan::fromDays(1);
  // Leap years follow the century rule: 2000 has a 29 February and 1900 does not. For the last
  // case, 29 days from 31 January 2024 reach 29 February, so 30 days reach 1 March. Adding a span
  // keeps the offset, as the +01:00 case shows when it crosses into 2027.
  for (auto c :
       {Case{"2024-02-28T12:00:00Z", day, "2024-02-29T12:00:00.0000000+00:00"},
        Case{"2024-02-29T12:00:00Z", day, "2024-03-01T12:00:00.0000000+00:00"},
        Case{"2023-02-28T12:00:00Z", day, "2023-03-01T12:00:00.0000000+00:00"},
        Case{"2000-02-28T00:00:00Z", day, "2000-02-29T00:00:00.0000000+00:00"},
        Case{"1900-02-28T00:00:00Z", day, "1900-03-01T00:00:00.0000000+00:00"},
        Case{"2026-12-31T23:30:00+01:00", TimeSpan::fromMinutes(45),
             "2027-01-01T00:15:00.0000000+01:00"},
        Case{"2024-03-01T00:00:00Z", TimeSpan::fromHours(-1), "2024-02-29T23:00:00.0000000+00:00"},
        Case{"2027-01-01T00:00:00Z", TimeSpan::fromSeconds(-0.5),
             "2026-12-31T23:59:59.5000000+00:00"},
        Case{"2024-01-31T08:00:00Z", TimeSpan::fromDays(30),
             "2024-03-01T08:00:00.0000000+00:00"}}) {
    EXPECT_EQ((at(c.start) + c.step).toRoundTripString(), c.result) << c.start << " + " << c.step;
  }
  // The first span contains 29 February 2024 and the second contains no leap day.
  EXPECT_EQ((DateTime(2025, 1, 1) - DateTime(2024, 1, 1)).totalDays(), 366);
  EXPECT_EQ((DateTime(2026, 1, 1) - DateTime(2025, 1, 1)).totalDays(), 365);
  EXPECT_EQ(at("2024-02-29T23:59:59.9Z").date().toRoundTripString(),
            "2024-02-29T00:00:00.0000000+00:00");
  EXPECT_EQ(DateTime(2024, 2, 29).dayOfWeek(), DayOfWeek::thursday);
  // Leaving the years 1 to 9999 throws at either end instead of wrapping. The constructor also
  // throws for a day that does not exist, where parse returns nullopt for the same date.
  EXPECT_THROW(DateTime(9999, 12, 31).addDays(1), EngineError);
  EXPECT_THROW(DateTime(1, 1, 1).addSeconds(-1), EngineError);
  EXPECT_THROW(DateTime(2025, 2, 29), EngineError);
}

TEST(DateTime, DifferencesAndComparisonsAreBetweenInstants) {
  const DateTime evening = at("2026-12-22T22:40:30+01:00");  // 21:40:30 UTC
  const DateTime morning = at("2026-12-23T06:10:30-05:00");  // 11:10:30 UTC next day
  // From 21:40:30 to 11:10:30 the next day is 13 hours 30 minutes. Subtracting the wall clocks
  // without their offsets would give 7.5 hours.
  EXPECT_EQ((morning - evening).totalHours(), 13.5);
  EXPECT_EQ((evening - morning).totalHours(), -13.5);
  EXPECT_LT(evening, morning);

  const DateTime berlin = at("2026-07-01T10:00:00+01:00");
  const DateTime utc = at("2026-07-01T09:00:00Z");
  EXPECT_EQ(berlin, utc);
  // sameAs asks for the same offset as well as the same instant, so it tells apart two values that
  // == treats as equal.
  EXPECT_FALSE(berlin.sameAs(utc));
  EXPECT_TRUE(berlin.toUniversal().sameAs(utc));
  // 09:00 less 90 minutes is 07:30, and the sign of the offset covers its hours and minutes
  // together: -01:30.
  EXPECT_EQ(utc.toOffset(-90).toRoundTripString(), "2026-07-01T07:30:00.0000000-01:30");
  // fromTicks reports a bad tick count or offset with nullopt, not an exception. The largest tick
  // count is still accepted together with the lowest offset.
  EXPECT_EQ(DateTime::fromTicks(-1), std::nullopt);
  EXPECT_EQ(DateTime::fromTicks(0, DateTime::kMaxOffsetMinutes + 1), std::nullopt);
  EXPECT_NE(DateTime::fromTicks(DateTime::kMaxTicks, -DateTime::kMaxOffsetMinutes), std::nullopt);
}

TEST(DateTime, FormatPatterns) {
  const DateTime t = at("2026-12-22T08:05:03.0456789+01:00");
  struct Case {
    std::string_view pattern, text;
  };
  // Fractions are cut, not rounded: .0456789 gives 045 for fff, where rounding would give 046.
  // Quoted text and a letter after a backslash are copied as they stand, so the h in "HH\\h" is
  // not read as an hour.
  for (auto c :
       {Case{"yyyy-MM-dd HH:mm:ss.fff", "2026-12-22 08:05:03.045"}, Case{"dd.MM.yy", "22.12.26"},
        Case{"d/M/yyyy H:m:s", "22/12/2026 8:5:3"}, Case{"ddd, dd MMM yyyy", "Tue, 22 Dec 2026"},
        Case{"dddd 'the' d 'of' MMMM", "Tuesday the 22 of December"}, Case{"HH\\h mm", "08h 05"},
        Case{"zzz|zz|z", "+01:00|+01|+1"}, Case{"f fffffff", "0 0456789"}, Case{"yyyyyy", "002026"},
        Case{"", ""}}) {
    EXPECT_EQ(t.format(c.pattern), c.text) << c.pattern;
  }
  // Wide padding is not limited by any buffer.
  EXPECT_EQ(t.format(std::string(40, 'y')), std::string(36, '0') + "2026");
}

TEST(TimeSpan, ComponentsTotalsAndOverflow) {
  const TimeSpan back = TimeSpan::fromHours(-1.5);
  // Each component carries the sign of the whole span: -1.5 hours is -1 hour and -30 minutes, not
  // -2 hours and +30 minutes.
  EXPECT_EQ(back.hours(), -1);
  EXPECT_EQ(back.minutes(), -30);
  EXPECT_EQ(back.totalMinutes(), -90);
  EXPECT_EQ(back.duration(), TimeSpan::fromMinutes(90));
  const TimeSpan span =
      TimeSpan::fromDays(1) + TimeSpan::fromHours(6) + TimeSpan::fromMilliseconds(1.5);
  EXPECT_EQ(span.days(), 1);
  EXPECT_EQ(span.hours(), 6);
  EXPECT_EQ(span.milliseconds(), 1);
  // 1.5 ms is 15000 ticks, printed as seven digits. The day and fraction parts appear here because
  // they are not zero; the next line shows the form without them.
  EXPECT_EQ(span.toString(), "1.06:00:00.0015000");
  EXPECT_EQ(back.toString(), "-01:30:00");
  EXPECT_EQ(TimeSpan::fromSeconds(90).totalMinutes(), 1.5);
  // NaN and spans beyond 64-bit ticks must throw, because converting such a double to an integer
  // is undefined in C++. INT64_MIN has no positive counterpart, so negating it throws too.
  EXPECT_THROW(TimeSpan::fromSeconds(std::nan("")), EngineError);
  EXPECT_THROW(TimeSpan::fromDays(1e20), EngineError);
  EXPECT_THROW(TimeSpan::fromTicks(INT64_MAX) + TimeSpan::fromTicks(1), EngineError);
  EXPECT_THROW(-TimeSpan::fromTicks(INT64_MIN), EngineError);
}

TEST(DeviceClock, OverrideSetsNowAndKeepsRunning) {
  const DateTime set = at("2026-12-22T22:40:30.1234567+01:00");
  {
    DeviceClockOverride clock(set);
    const DateTime first = DateTime::now();
    EXPECT_EQ(first.offsetMinutes(), 60);
    EXPECT_GE(first, set);
    // The clock runs on from the set time, so a reading can only be bounded. Five seconds leaves
    // room for a slow machine.
    EXPECT_LT(first - set, TimeSpan::fromSeconds(5));
    EXPECT_EQ(DateTime::utcNow().offsetMinutes(), 0);
    EXPECT_LT(DateTime::utcNow() - set, TimeSpan::fromSeconds(5));

    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    EXPECT_GE(DateTime::now() - first, TimeSpan::fromMilliseconds(3));
    {
      // Hides the outer override until this scope ends. The reading after it must be near the
      // first set time again, without the two days.
      DeviceClockOverride later(set.addDays(2));
      EXPECT_GE(DateTime::now() - set, TimeSpan::fromDays(2));
    }
    EXPECT_LT(DateTime::now() - set, TimeSpan::fromSeconds(5));
  }
  EXPECT_FALSE(DeviceClock::overridden());
}

TEST(DeviceClock, AStoppedOverrideHoldsItsTimeUntilPutBack) {
  const DateTime set = at("2026-12-22T22:40:30.1234567+01:00");
  {
    DeviceClockOverride clock(set, ClockMotion::Stopped);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    EXPECT_EQ(DateTime::now(), set);
    EXPECT_EQ(DateTime::now().offsetMinutes(), 60);
    {
      // Without a ClockMotion argument the override runs, even on top of a stopped one. When it
      // goes, the outer clock must come back at its held time and still stopped.
      DeviceClockOverride running(set.addDays(1));
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
      EXPECT_GE(DateTime::now() - set, TimeSpan::fromDays(1) + TimeSpan::fromMilliseconds(3));
    }
    EXPECT_EQ(DateTime::now(), set) << "put back stopped";
  }
  EXPECT_FALSE(DeviceClock::overridden());
}

TEST(DeviceClock, StoredNowReadsBackExactly) {
  // The real clock has sub-tick precision; the stored text must still give back the same instant.
  const DateTime real = DateTime::now();
  const auto back = DateTime::parse(real.toRoundTripString());
  ASSERT_TRUE(back.has_value());
  // sameAs makes the offset survive storage too, not just the instant.
  EXPECT_TRUE(back->sameAs(real)) << real << " vs " << *back;

  // A reward claimed and stored, then the device clock moved on a day and an hour from it.
  DeviceClockOverride claimed(at("2026-12-22T22:40:30+01:00"));
  const std::string stored = DateTime::now().toRoundTripString();
  // The 25 hours count from the stored text, not from the literal above, because the first
  // override ran on before it was read. The upper bound of 25.01 hours allows 36 seconds for the
  // test itself.
  DeviceClockOverride later(at(stored).addHours(25));
  const double hours = (DateTime::now() - at(stored)).totalHours();
  EXPECT_GE(hours, 25.0);
  EXPECT_LT(hours, 25.01);
}

}  // namespace
}  // namespace curbside
