// Level setup: the process-wide index of the level being played, kept by the start-up component.
#pragma once

#include <cstdint>

#include "engine/scene/component.h"

namespace curbside {

// Only the level index so far; placing the vehicle on the start marker joins it here.
class PlayerPositionManager : public Behaviour {
 public:
  // Zero-based; set by the level selection, advanced by "next", kept across scene loads.
  static inline std::int32_t currentLevel = 0;
};

}  // namespace curbside
