// Reading and storing the driving settings.
#include "game/progress/driving_settings.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/store/pref_store.h"

namespace curbside {

float DrivingSettings::steerSensitivity() {
  if (!PrefStore::active() || !PrefStore::hasKey(kSteerSensitivityKey)) return 1;
  const float stored = PrefStore::getFloat(kSteerSensitivityKey, 1);
  // Written as a negated range test so that a NaN, for which both comparisons are false, is
  // rejected too. The limits 0.5 and 2 themselves pass.
  if (!(stored >= kMinSensitivity && stored <= kMaxSensitivity)) {
    Log::warning("DrivingSettings: \"" + std::string(kSteerSensitivityKey) + "\" holds " +
                 std::to_string(stored) + ", outside 0.5 to 2; steering as tuned");
    // The stored value is not corrected, so the warning returns on each read until a valid one is
    // set.
    return 1;
  }
  return stored;
}

void DrivingSettings::setSteerSensitivity(float value) {
  // Must come before the clamp: fmax ignores a NaN and would turn it into 0.5 instead of 1.
  if (std::isnan(value)) value = 1;
  PrefStore::setFloat(kSteerSensitivityKey,
                      std::fmin(std::fmax(value, kMinSensitivity), kMaxSensitivity));
}

bool DrivingSettings::parkingAids() {
  // A missing key reads as 1, and any value other than 0 counts as on.
  return !PrefStore::active() || PrefStore::getInt(kParkingAidsKey, 1) != 0;
}

void DrivingSettings::setParkingAids(bool on) {
  PrefStore::setInt(kParkingAidsKey, on ? 1 : 0);
}

bool DrivingSettings::sensorSound() {
  return !PrefStore::active() || PrefStore::getInt(kSensorSoundKey, 1) != 0;
}

void DrivingSettings::setSensorSound(bool on) {
  PrefStore::setInt(kSensorSoundKey, on ? 1 : 0);
}

}  // namespace curbside
