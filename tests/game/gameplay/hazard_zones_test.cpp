// The hazard zone that drains its bar and fails the level, and the hit counter.
#include "game/gameplay/hazard_zones.h"

#include <gtest/gtest.h>

#include "engine/platform/application.h"
#include "engine/render/mesh_renderer.h"
#include "tests/game/gameplay/gameplay_fixture.h"

namespace curbside {
namespace {

using testing::ZoneFixture;

class HazardFixture : public ZoneFixture {
 public:
  // The zone spans z 17 to 23, centred where enter() puts the vehicle. The fixture keeps its own
  // pointer to the burnt material so that a test can compare the mesh's material by address.
  HazardFixture() {
    GameObject& area = zone("Hazard", {0, 0, 20}, {6, 2, 6});
    hazard = &area.addComponent<hit2>();
    hazard->game = &game();
    hazard->healthbar = &GameObject::create("Health").addComponent<Image>();
    hazard->audioSource = &source("Alarm");
    burnt = std::make_shared<Material>();
    burnt->name = "Burnt";
    hazard->mMaterial = &engine().assets().add(burnt);
    area.addComponent<MeshRenderer>();
    // hazard->player stays unset: the zone takes the first rigid body, the vehicle's.
  }
  void enter() { placeVehicle({0, 0, 20}); }
  float health() { return hazard->healthbar->fillAmount(); }

  hit2* hazard = nullptr;
  std::shared_ptr<Material> burnt;
};

TEST(HazardZone, AFullBarEmptiesOnTheHundredAndFirstStepThenTheLevelFails) {
  HazardFixture f;
  // The count is static and may already hold vibrations from earlier tests, so only its growth is
  // compared.
  int vibrations = Application::vibrationCount();
  f.enter();
  f.runFixedSteps(100);
  // A step takes about 0.01 off a bar that starts at 1, so a hundred steps would end on 0 in
  // decimal. Float rounding leaves a sliver, and it takes one more step to empty the bar and fail
  // the level.
  EXPECT_GT(f.health(), 0.0f);
  EXPECT_FALSE(f.vehicleBody().isKinematic);
  EXPECT_EQ(Application::vibrationCount() - vibrations, 100);
  f.runFixedSteps(1);
  EXPECT_EQ(f.health(), 0.0f);
  EXPECT_TRUE(f.vehicleBody().isKinematic);
  EXPECT_TRUE(f.hazard->audioSource->isPlaying());
  EXPECT_EQ(f.hazard->getComponent<MeshRenderer>()->sharedMaterial.get(), f.burnt.get());
  // The panel follows the empty bar by about a second: still hidden at 0.9 s, open by 1.1 s.
  f.runSeconds(0.9f);
  EXPECT_FALSE(f.shown("Failed"));
  f.runSeconds(0.2f);
  EXPECT_TRUE(f.shown("Failed"));
  EXPECT_EQ(GameClock::timeScale(), 0.0f);
  EXPECT_EQ(f.ads().fullScreen.size(), 1u) << "one failure for all the repeated calls";
}

TEST(HazardZone, LeavingKeepsTheBarAndReEntryGoesOnFromIt) {
  HazardFixture f;
  f.enter();
  f.runFixedSteps(60);
  f.moveVehicleAway();
  f.runSeconds(3);
  EXPECT_GT(f.health(), 0.4f);
  EXPECT_LT(f.health(), 0.4001f);
  f.enter();
  f.runFixedSteps(40);
  EXPECT_GT(f.health(), 0.0f);
  f.runFixedSteps(1);
  EXPECT_EQ(f.health(), 0.0f);
}

TEST(HazardZone, OnlyThePlayerWearsItDown) {
  HazardFixture f;
  f.vehicle().tag = "Traffic";
  f.enter();
  f.runFixedSteps(120);
  EXPECT_EQ(f.health(), 1.0f);
  EXPECT_FALSE(f.shown("Failed"));
}

TEST(HitCounter, HaltsItsAnimationOnTheTenthEntryFromAFullBar) {
  ZoneFixture f;
  auto& counter = f.zone("Gate", {0, 0, 20}, {4, 2, 4}).addComponent<stopanimation>();
  counter.manimator = &GameObject::create("Swing").addComponent<Animator>();
  counter.healthbar = &GameObject::create("Hits").addComponent<Image>();
  // Moving away for a step ends the contact, so the next placement counts as a new entry. The
  // three steps inside must count as one, or the speed would reach 0 before the tenth entry.
  for (int entry = 1; entry <= 10; ++entry) {
    EXPECT_EQ(counter.manimator->speed, 1.0f) << "before entry " << entry;
    f.placeVehicle({0, 0, 20});
    f.runFixedSteps(3);
    f.moveVehicleAway();
    f.runFixedSteps(1);
  }
  EXPECT_EQ(counter.manimator->speed, 0.0f);
  EXPECT_EQ(counter.healthbar->fillAmount(), 0.0f);
}

}  // namespace
}  // namespace curbside
