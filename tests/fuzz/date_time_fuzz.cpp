// libFuzzer target: DateTime::parse on arbitrary bytes, the round trip of whatever it accepts,
// and format() with arbitrary patterns.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/date_time.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using curbside::DateTime;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // The patterns come from code, but an odd one must still never read out of bounds.
  static const DateTime fixed(2026, 12, 22, 22, 40, 30, 123, 60);
  (void)fixed.format(text);

  const auto parsed = DateTime::parse(text);
  if (!parsed) return 0;
  const std::string stored = parsed->toRoundTripString();
  const auto again = DateTime::parse(stored);
  if (!again || !again->sameAs(*parsed) || again->toRoundTripString() != stored) __builtin_trap();
  (void)parsed->format("yyyy-MM-dd HH:mm:ss.fffffff zzz dddd MMMM");
  return 0;
}
