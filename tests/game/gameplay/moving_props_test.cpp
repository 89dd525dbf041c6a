// Moving props, spawners and presentation pieces: per-frame against timed motion, traffic halts,
// walkers, the pull-in holder, copies and their clean-up.
#include "game/gameplay/moving_props.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/gameplay/presentation.h"
#include "game/gameplay/spawners.h"
#include "tests/game/gameplay/gameplay_fixture.h"

namespace curbside {
namespace {

using testing::ZoneFixture;

// Adds no component beyond what every object has; a test that needs a collider takes its object
// from f.zone() instead.
GameObject& prop(const std::string& name, Vector3 at = {}) {
  GameObject& o = GameObject::create(name);
  o.transform().setPosition(at);
  return o;
}

// Yaw in degrees. The spinner tests subtract two readings directly, so the angles they use must
// not cross the wrap at a full turn.
float yawOf(const GameObject& o) {
  return o.transform().eulerAngles().y;
}

TEST(Traffic, HaltsForThePlayerAndMovesOnAtACrawl) {
  ZoneFixture f;
  GameObject& car = f.zone("Traffic", {0, 0, 20}, {4, 2, 4});
  treficcr& traffic = car.addComponent<treficcr>();
  traffic.whichposition = {1, 0, 0};
  traffic.speed = 2;
  f.runFixedSteps(1);
  EXPECT_NEAR(car.transform().position().x, 2, 1e-4f) << "per frame, not per second";
  // The vehicle is put right on top of the car, and the three steps give the overlap time to be
  // noticed and the speed time to drop to 0.
  f.placeVehicle(car.transform().position());
  f.runFixedSteps(3);
  EXPECT_EQ(traffic.speed, 0);
  const float halted = car.transform().position().x;
  f.runFixedSteps(2);
  EXPECT_FLOAT_EQ(car.transform().position().x, halted);
  // The speed of 2 set above is lost in the halt: once the vehicle has left, the car goes on at
  // kResumeSpeed, whatever it drove at before.
  f.moveVehicleAway();
  f.runFixedSteps(2);
  EXPECT_FLOAT_EQ(traffic.speed, treficcr::kResumeSpeed) << "not the speed it had";
}

TEST(Walker, WaitsTwoSecondsAndStopsForGoodOnAHandle) {
  ZoneFixture f;
  GameObject& walker = f.zone("Walker", {0, 0, 50}, {1, 2, 1});
  walk& steps = walker.addComponent<walk>();
  steps.whichposition = {0, 0, 1};
  steps.sped = 0.1f;
  f.runSeconds(1.9f);
  EXPECT_FLOAT_EQ(walker.transform().position().z, 50) << "no step in the first two seconds";
  // This brings the time to 2.4 s, so the walker has had about 0.4 s, or 24 steps of 0.1, and
  // stands near z = 52.4. Were sped a distance per second, it would have reached only about 50.04
  // and failed the check.
  f.runSeconds(0.5f);
  EXPECT_GT(walker.transform().position().z, 50.5f);
  GameObject& handle = f.zone("Handle", walker.transform().position(), {3, 3, 3});
  handle.tag = walk::kHandleTag;
  // Gravity is off so that the handle stays where it was put, over the walker, and does not fall
  // away before the overlap is seen.
  handle.addComponent<Rigidbody>().useGravity = false;
  f.runFixedSteps(2);
  EXPECT_EQ(steps.sped, 0);
  const float stopped = walker.transform().position().z;
  // Longer than the two-second wait at the start, so a walker that merely began its wait again
  // would be caught moving.
  f.runSeconds(3);
  EXPECT_FLOAT_EQ(walker.transform().position().z, stopped);
}

TEST(Slider, HalfSpeedTakesTwoSecondsAPassAndTurnsExactlyAtTheEnds) {
  ZoneFixture f;
  GameObject& slider = prop("Slider");
  Move_AtoB_then_BtoA& move = slider.addComponent<Move_AtoB_then_BtoA>();
  move.speed = 0.5f;
  // Halfway through a two-second pass from x = -2 to x = 2, so the slider should be near the
  // middle, 0.
  f.runSeconds(1);
  EXPECT_NEAR(slider.transform().localPosition().x, 0, 0.05f);
  // Starts at 60 for the second already run. The loop ends when pointA changes, which happens as
  // the slider turns round; the limit of 200 keeps a slider that never turns from hanging the
  // test. At speed 0.5 a pass takes 1 / 0.5 = 2 s, or 120 frames.
  int frames = 60;
  while (move.pointA == Vector3(-2, 0, 0) && frames < 200) {
    f.runFixedSteps(1);
    ++frames;
  }
  EXPECT_NEAR(frames, 120, 1) << "two seconds a pass";
  EXPECT_EQ(slider.transform().localPosition().x, 2) << "the end point, overshoot dropped";
  EXPECT_EQ(move.pointA, Vector3(2, 0, 0));
  f.runSeconds(1);
  EXPECT_NEAR(slider.transform().localPosition().x, 0, 0.05f) << "on its way back";
}

TEST(Spinners, TimedOnesStopAtTimeScaleZeroAndPerFrameOnesKeepTurning) {
  ZoneFixture f;
  GameObject& timed = prop("Timed");
  timed.addComponent<Rotate>();
  GameObject& hurdle = prop("Hurdle");
  hurdle.addComponent<RotateHurdles>().yAngle = 1;
  GameObject& wheel = prop("Wheel");
  treficcar& spin = wheel.addComponent<treficcar>();
  spin.whichposition = {0, 1, 0};
  spin.sped = 3;
  f.engine().frame(0.02);
  // The baseline is read after a first frame, so only the second one is measured: 100 degrees a
  // second for 0.02 s is 2 degrees.
  const float first = yawOf(timed);
  f.engine().frame(0.02);
  EXPECT_NEAR(yawOf(timed) - first, 2, 1e-3f) << "100 degrees a second";
  GameClock::setTimeScale(0);
  const float timedYaw = yawOf(timed), hurdleYaw = yawOf(hurdle), wheelYaw = yawOf(wheel);
  // With the time scale at 0 this frame has no game time in it. The timed spinner adds nothing,
  // while the other two still add their full 1 and 3 degrees because they never multiply by time.
  f.engine().frame(0.02);
  EXPECT_FLOAT_EQ(yawOf(timed), timedYaw);
  EXPECT_NEAR(yawOf(hurdle) - hurdleYaw, 1, 1e-3f);
  EXPECT_NEAR(yawOf(wheel) - wheelYaw, 3, 1e-3f);
  // The scale was set through a static call and not on the fixture, so the test puts it back
  // itself.
  GameClock::setTimeScale(1);
}

TEST(Spinners, ARotatorIsSetUprightOnItsFirstFrame) {
  ZoneFixture f;
  GameObject& tilted = prop("Tilted");
  tilted.transform().setEulerAngles({30, 10, 20});
  Rotator& r = tilted.addComponent<Rotator>();
  // The curve reads 1 throughout, so one frame adds 1 * 5 = 5 degrees to the yaw of 10 and gives
  // 15, while the tilts of 30 and 20 are cleared. The 5 degrees are per frame: taken per second, a
  // frame of 1/60 s would add less than 0.1.
  r.curve = AnimationCurve::constant(0, 10, 1);
  r.speed = 5;
  f.engine().frame(1.0 / 60);
  const Vector3 e = tilted.transform().eulerAngles();
  EXPECT_NEAR(e.x, 0, 1e-3f);
  EXPECT_NEAR(e.z, 0, 1e-3f);
  EXPECT_NEAR(e.y, 15, 1e-2f);
}

TEST(Spinners, ASceneFileGivesARotatorItsCurveAndRefusesABadKey) {
  ZoneFixture f;
  // Both forms of key are used here: a bare time and value, and one with two more numbers after
  // them. Evaluating at time 1 lands on the second key and must give its value, 3.
  ASSERT_TRUE(f.engine().scenes().loadFromText(R"({"objects": [{"name": "Fan", "components": [
      {"type": "Rotator", "speed": 2, "curve": [[0, 1], [1, 3, 0, 0]]}]}]})"));
  Rotator* fan = f.engine().world().find("Fan")->getComponent<Rotator>();
  ASSERT_EQ(fan->curve.keys().size(), 2u);
  EXPECT_FLOAT_EQ(fan->curve.evaluate(1), 3);
  LogCapture log;
  // The key [2] has a time but no value. One bad key makes the whole load fail, and the reason is
  // logged once.
  EXPECT_FALSE(f.engine().scenes().loadFromText(R"({"objects": [{"name": "Fan", "components": [
      {"type": "Rotator", "curve": [[0, 1], [2]]}]}]})"));
  EXPECT_EQ(log.countContaining("expected a key [time, value]"), 1);
}

TEST(PullIn, FliesToTheVehicleWithoutOvershootAndGoesWhenEmpty) {
  ZoneFixture f;
  GameObject& holder = f.zone("Holder", {0, 0, 20}, {12, 4, 12});
  holder.addComponent<atractor>().attractorspeed = 60;  // a metre a step
  GameObject& coin = GameObject::create("Coin", &holder.transform());
  f.placeVehicle({3, 0, 20});
  // Each step covers 60 / 60 = 1 m, so two steps reach x = 2. Three more would reach x = 5 if
  // nothing held the holder back, but it must stop at the vehicle, x = 3.
  f.runFixedSteps(2);
  EXPECT_NEAR(holder.transform().position().x, 2, 1e-3f);
  f.runFixedSteps(3);
  EXPECT_NEAR(holder.transform().position().x, 3, 1e-3f) << "lands on the vehicle";
  // The coin is the holder's only child. With it gone the holder is empty and removes itself
  // within the next steps.
  f.engine().world().destroy(coin);
  f.runFixedSteps(2);
  EXPECT_EQ(f.engine().world().find("Holder"), nullptr);
}

TEST(Copies, SpawnOnScheduleAtTheMarkAndLastASecondWithTheTimer) {
  ZoneFixture f;
  GameObject& original = prop("Arrow");
  original.addComponent<destroy>();
  // Switched off before any frame runs, so the original's own timer does not use it up and it is
  // still there to copy at each later spawn.
  original.setActive(false);
  GameObject& mark = prop("Mark", {5, 1, 7});
  GameObject& maker = prop("Maker");
  spawner& s = maker.addComponent<spawner>();
  s.spawnee = &original;
  s.cube = &mark.transform();
  s.spawntime = 0.5f;
  s.spawndelay = 1;
  // Counts live copies. They keep the original's name, so the original is left out by address, and
  // objects already marked for destruction are skipped because they can still be in the world for
  // a while.
  auto copies = [&] {
    int n = 0;
    f.engine().world().forEachObject(
        [&](GameObject& o) {
          if (o.name == "Arrow" && &o != &original && !o.isDestroying()) ++n;
          return true;
        },
        true);
    return n;
  };
  // Copies are due at 0.5 s and then every second. The checks fall at 0.4 s (none yet), 0.6 s (the
  // first) and 1.6 s, when the first has lived out its second and the one made at 1.5 s has
  // replaced it.
  f.runSeconds(0.4f);
  EXPECT_EQ(copies(), 0);
  f.runSeconds(0.2f);
  EXPECT_EQ(copies(), 1);
  f.runSeconds(1.0f);
  EXPECT_EQ(copies(), 1) << "the first has gone as the second came";

  LogCapture log;
  spawner& broken = prop("Broken").addComponent<spawner>();
  broken.spawnee = &original;
  broken.cube = &mark.transform();
  broken.spawndelay = 0;
  // Two steps but one message: the refusal must not be logged again on every frame.
  f.runFixedSteps(2);
  EXPECT_EQ(log.countContaining("spawndelay must be above 0"), 1);
}

TEST(Copies, TheCleanUpZoneTakesOnlyTraffic) {
  ZoneFixture f;
  GameObject& zone = f.zone("Sink", {0, 0, 60}, {6, 4, 6});
  zone.addComponent<destr>();
  for (const char* tag : {"treficcar", "Untagged"}) {
    // The car starts at x = 30, well outside the sink, and is moved in after a step, so that the
    // zone sees it enter.
    GameObject& car = f.zone(std::string("Car ") + tag, {30, 0, 60}, {1, 1, 1});
    car.tag = tag;
    // f.zone() makes a trigger, so it is turned into a solid box with a body to stand for a car.
    // Without gravity it stays at the height it is given.
    car.getComponent<BoxCollider>()->isTrigger = false;
    car.addComponent<Rigidbody>().useGravity = false;
    f.runFixedSteps(1);
    car.transform().setPosition({0, 0, 60});
    f.runFixedSteps(2);
    EXPECT_EQ(f.engine().world().find(std::string("Car ") + tag) != nullptr,
              std::string(tag) != "treficcar")
        << tag;
  }
}

TEST(Presentation, TheIntroHandsOverToTheGameplayCameraAndCanvas) {
  ZoneFixture f;
  GameObject& intro = prop("Intro");
  // The intro camera is found by this tag; the other three objects are handed over as fields
  // below.
  intro.tag = animation_getting::kIntroCameraTag;
  GameObject& gameplayCamera = f.hidden("GameplayCamera");
  GameObject& canvas = f.hidden("HudCanvas");
  GameObject& skipButton = prop("Skip");
  animation_getting& handover = prop("Director").addComponent<animation_getting>();
  handover.cam2 = &gameplayCamera;
  handover.canvass = &canvas;
  handover.skip_button = &skipButton;
  f.runFixedSteps(1);
  handover.call();
  EXPECT_FALSE(intro.activeSelf());
  EXPECT_TRUE(gameplayCamera.activeSelf());
  EXPECT_TRUE(canvas.activeSelf());
  EXPECT_FALSE(skipButton.activeSelf());
}

}  // namespace
}  // namespace curbside
