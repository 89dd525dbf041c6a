// Frame-rate independent easing towards a value, shared by the camera and the vehicle's sounds.
#pragma once

#include <cmath>
#include <limits>

namespace curbside {

// Share of the way to close in `seconds` at `rate` per second, whatever the frame rate.
inline float approach(float rate, float seconds) {
  return 1.0f - std::exp(-std::fmax(rate, 0.0f) * seconds);
}

// approach() that is worked out again only when the rate or the frame's length changes: most
// frames are as long as the last.
class SteadyApproach {
 public:
  float operator()(float rate, float seconds) {
    if (rate != rate_ || seconds != seconds_) {
      rate_ = rate;
      seconds_ = seconds;
      share_ = approach(rate, seconds);
    }
    return share_;
  }

 private:
  float rate_ = std::numeric_limits<float>::quiet_NaN();
  float seconds_ = std::numeric_limits<float>::quiet_NaN();
  float share_ = 0;
};

}  // namespace curbside
