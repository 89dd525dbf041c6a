// libFuzzer target: the promotion feed body as the server sends it. Refused with a reason, or
// read into at most kMaxPromotedGames records; never a throw.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/services/promo_feed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace curbside;
  const FeedParseResult feed =
      parsePromotionFeed(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!feed.ok() && !feed.records.empty()) __builtin_trap();
  if (feed.records.size() > kMaxPromotedGames) __builtin_trap();
  return 0;
}
