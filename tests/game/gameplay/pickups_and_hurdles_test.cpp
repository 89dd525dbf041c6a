// The vehicle's finish-line freeze and hurdle hits, pickups, the delayed reveal and the camera
// switch.
#include "game/gameplay/pickups_and_hurdles.h"

#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/platform/application.h"
#include "tests/game/gameplay/gameplay_fixture.h"

namespace curbside {
namespace {

using testing::ZoneFixture;

TEST(CarHandler, AFinishLineFreezesTheVehicleWithoutEndingTheAttempt) {
  ZoneFixture f;
  f.vehicle().addComponent<CarHandler>();
  f.zone("Finish", {0, 0, 20}, {4, 2, 4}).tag = "Finish";
  f.zone("Checkpoint", {0, 0, 40}, {4, 2, 4});
  // The count is a running total, so the test compares differences from this starting value.
  int vibrations = Application::vibrationCount();
  // The untagged zone has to come first, as the finish line leaves the body kinematic.
  f.placeVehicle({0, 0, 40});
  f.runFixedSteps(2);
  EXPECT_FALSE(f.vehicleBody().isKinematic) << "an untagged trigger";
  f.placeVehicle({0, 0, 20});
  f.runFixedSteps(2);
  EXPECT_TRUE(f.vehicleBody().isKinematic);
  EXPECT_EQ(Application::vibrationCount() - vibrations, 1);
  EXPECT_FALSE(f.shown("Complete"));
}

TEST(CarHandler, EachHurdleHitEnablesItsAnimationAndVibrates) {
  ZoneFixture f;
  f.vehicle().addComponent<CarHandler>();
  GameObject& hurdle = GameObject::create("Hurdle");
  hurdle.tag = "Hurdles";
  hurdle.transform().setPosition({0, 0, 20});
  hurdle.addComponent<BoxCollider>();
  Animator& swing = hurdle.addComponent<Animator>();
  int vibrations = Application::vibrationCount();
  for (int hit = 1; hit <= 2; ++hit) {
    // Switched off again before each hit, so the second pass proves that a repeated hit enables it
    // too and does not just find it still on.
    swing.setEnabled(false);
    f.placeVehicle({0, 0, 19.1f});
    f.runFixedSteps(2);
    EXPECT_TRUE(swing.isEnabled()) << "hit " << hit;
    EXPECT_EQ(Application::vibrationCount() - vibrations, hit);
    // The vehicle has to leave and lose the speed the bump gave it, and the contact has to end,
    // before the next placement counts as a new hit.
    f.moveVehicleAway();
    f.vehicleBody().setVelocity(Vector3::zero());
    f.runFixedSteps(2);
  }
}

TEST(Pickup, TheVehicleTakesItWithASoundAndItIsGoneASecondLater) {
  struct Case {
    const char* tag;
    bool taken;
  };
  // The tag is on the pickup, not on the vehicle: the same vehicle drives into both coins and only
  // the tagged one is taken.
  for (auto c : {Case{"picup", true}, Case{"Untagged", false}}) {
    ZoneFixture f;
    GameObject& coin = f.zone("Coin", {0, 0, 20}, {2, 2, 2});
    coin.tag = c.tag;
    auto& pickup = coin.addComponent<picups>();
    // The pickup's own channel, found before its first frame.
    auto& own = coin.addComponent<AudioSource>();
    // Otherwise the source could start by itself, and isPlaying() would say nothing about the coin
    // being taken.
    own.playOnAwake = false;
    own.clip = f.source("Chime").clip;
    // Turns empty once the object is destroyed, so it can be tested at the end, when the plain
    // reference to a taken coin no longer may be used.
    Ref<GameObject> coinRef(coin);
    f.runFixedSteps(1);
    f.placeVehicle({0, 0, 20});
    f.runFixedSteps(1);
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(pickup.maudiosource.get(), &own);
    EXPECT_EQ(own.isPlaying(), c.taken);
    // A taken coin vanishes at once by shrinking to nothing, but the object lives on for a second
    // with its sound. The waits of 0.9 s and 0.2 s below fall on either side of that second.
    EXPECT_EQ(coin.transform().localScale() == Vector3::zero(), c.taken);
    f.runSeconds(0.9f);
    EXPECT_TRUE(coinRef);
    f.runSeconds(0.2f);
    EXPECT_EQ(!coinRef, c.taken);
  }
}

TEST(DelayedReveal, EachEntryShowsTheObjectTwoSecondsLater) {
  ZoneFixture f;
  auto& reveal = f.zone("Bridge", {0, 0, 20}, {4, 2, 4}).addComponent<onsinghm>();
  reveal.singhm = &f.hidden("Ramp");
  f.placeVehicle({0, 0, 20});
  // 1.9 s and then 2.1 s after the entry, on either side of the two-second delay.
  f.runSeconds(1.9f);
  EXPECT_FALSE(f.shown("Ramp"));
  f.runSeconds(0.2f);
  EXPECT_TRUE(f.shown("Ramp"));
}

TEST(CameraSwitch, ThePlayerEnteringHidesTheChaseCameraAndShowsThePlaneCamera) {
  ZoneFixture f;
  auto& slide = f.zone("Runway", {0, 0, 20}, {4, 2, 4}).addComponent<planeslide>();
  slide.chasecam = &GameObject::create("ChaseCam");
  slide.planecam = &f.hidden("PlaneCam");
  f.placeVehicle({0, 0, 20});
  f.runFixedSteps(1);
  EXPECT_FALSE(f.shown("ChaseCam"));
  EXPECT_TRUE(f.shown("PlaneCam"));
}

}  // namespace
}  // namespace curbside
