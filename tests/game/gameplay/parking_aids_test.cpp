// The parking gauge: shown near the bay, reading the goal's own distance and angle, green
// exactly when the goal would accept them; and the setting that turns the aids off.
#include "game/gameplay/parking_aids.h"

#include <gtest/gtest.h>

#include "engine/store/pref_store.h"
#include "engine/ui/graphic.h"
#include "game/gameplay/goal_zones.h"
#include "game/progress/driving_settings.h"
#include "tests/game/gameplay/gameplay_fixture.h"

namespace curbside {
namespace {

// The goal's zone reaches 20 m from the origin along x and z, so each vehicle position used below
// lies inside it. A hidden gauge is therefore down to distance or settings, not to the vehicle
// being outside the zone.
class GaugeFixture : public testing::ZoneFixture {
 public:
  GaugeFixture() {
    GameObject& place = zone("Parking", {0, 0, 0}, {40, 2, 40});
    goal = &place.addComponent<park>();
    goal->chasecam = &GameObject::create("ChaseCam");
    goal->ctrlcnvs = &GameObject::create("Controls");
  }
  // A ParkingAids with its gauge, made after the settings are stored.
  ParkingAids& makeAids() {
    GameObject& hud = GameObject::create("Aids");
    aids = &hud.addComponent<ParkingAids>();
    // The gauge is an object of its own, apart from the one that carries ParkingAids, so hiding it
    // does not switch off the component that has to show it again.
    GameObject& gauge = GameObject::create("Gauge");
    aids->gauge = &gauge;
    aids->gaugeText = &gauge.addComponent<Text>();
    return *aids;
  }
  park* goal = nullptr;
  ParkingAids* aids = nullptr;
};

TEST(ParkingGauge, ReadsTheGoalsOwnDistanceAndAngle) {
  struct Case {
    Vector3 at;
    float yaw;
    bool shown, green;
  };
  // The first case is within both limits. The second is 5 m off, near enough to show but not to be
  // accepted. The third is only 0.2 m off and fails on its 85 degrees alone. The last is about
  // 15.4 m away, too far for the gauge to show.
  for (auto c : {Case{{0.5f, 0, 0}, 10, true, true}, Case{{3, 0, 4}, 30, true, false},
                 Case{{0.2f, 0, 0}, 85, true, false}, Case{{9, 0, 12.5f}, 0, false, false}}) {
    GaugeFixture f;
    ParkingAids& aids = f.makeAids();
    f.placeVehicle(c.at, c.yaw);
    f.runFixedSteps(3);
    EXPECT_EQ(aids.gaugeShown, c.shown) << c.at.x << ", " << c.at.z;
    EXPECT_EQ(aids.gauge->activeSelf(), c.shown);
    if (!c.shown) continue;
    // Compared with the goal's own fields first, then with the placement, so the gauge and the
    // goal cannot agree on a wrong number.
    EXPECT_FLOAT_EQ(aids.goalDistance, f.goal->distance);
    EXPECT_FLOAT_EQ(aids.goalAngle, f.goal->angle);
    EXPECT_NEAR(aids.goalDistance, c.at.magnitude(), 0.01f);
    EXPECT_NEAR(aids.goalAngle, c.yaw, 0.5f);
    EXPECT_EQ(aids.gaugeInLimits, c.green);
    EXPECT_NE(aids.gaugeText->text.find(" m"), std::string::npos) << aids.gaugeText->text;
  }
}

TEST(ParkingGauge, StaysHiddenWithTheAidsTurnedOff) {
  GaugeFixture f;
  DrivingSettings::setParkingAids(false);
  ParkingAids& aids = f.makeAids();
  // About 1.4 m from the goal, where the gauge would show if the aids were on.
  f.placeVehicle({1, 0, 1}, 0);
  f.runFixedSteps(3);
  EXPECT_FALSE(aids.gauge->activeSelf());
  EXPECT_EQ(PrefStore::getInt("curbside.parkingAids", 1), 0);
}

TEST(DrivingSettingsStore, ReadsDefaultsAndRefusesBadStoredValues) {
  testing::ZoneFixture f;
  EXPECT_FLOAT_EQ(DrivingSettings::steerSensitivity(), 1);
  EXPECT_TRUE(DrivingSettings::parkingAids());
  EXPECT_TRUE(DrivingSettings::sensorSound());
  DrivingSettings::setSteerSensitivity(1.5f);
  EXPECT_FLOAT_EQ(DrivingSettings::steerSensitivity(), 1.5f);
  DrivingSettings::setSteerSensitivity(9);
  EXPECT_FLOAT_EQ(DrivingSettings::steerSensitivity(), DrivingSettings::kMaxSensitivity);
  // Written straight to the store to get past the setter. A negative value falls back to the
  // default of 1, whereas the 9 above was held to the maximum.
  PrefStore::setFloat("curbside.steerSensitivity", -3);
  EXPECT_FLOAT_EQ(DrivingSettings::steerSensitivity(), 1) << "a bad stored value reads as 1";
  DrivingSettings::setSensorSound(false);
  EXPECT_FALSE(DrivingSettings::sensorSound());
}

}  // namespace
}  // namespace curbside
