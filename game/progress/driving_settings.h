// DrivingSettings: the player's driving settings, stored under keys of their own that begin
// with "curbside." so that no key the game stored before changes meaning.
#pragma once

#include <string_view>

namespace curbside {

// The stored steering sensitivity and the parking aids' switches.
struct DrivingSettings {
  static constexpr std::string_view kSteerSensitivityKey = "curbside.steerSensitivity";
  static constexpr std::string_view kParkingAidsKey = "curbside.parkingAids";
  static constexpr std::string_view kSensorSoundKey = "curbside.sensorSound";
  static constexpr float kMinSensitivity = 0.5f, kMaxSensitivity = 2.0f;

  // How quickly held steering turns the wheels in, 1 as tuned. A stored value out of range or
  // not a number reads as 1, with a warning naming the key.
  static float steerSensitivity();
  static void setSteerSensitivity(float value);
  // The distance gauge, parking sensors and ground arrow; on unless turned off.
  static bool parkingAids();
  static void setParkingAids(bool on);
  // The sensors' beeping; on unless turned off.
  static bool sensorSound();
  static void setSensorSound(bool on);
};

}  // namespace curbside
