// The level being played, shared by whatever picks a level and the attempt that plays it.
#pragma once

#include <cstdint>

namespace curbside {

// The level being played, kept across scene loads.
struct LevelInPlay {
  // Zero-based; set by the level selection, advanced by "next", kept across scene loads.
  static inline std::int32_t index = 0;
};

}  // namespace curbside
