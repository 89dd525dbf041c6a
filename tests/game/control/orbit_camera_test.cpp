// The orbit camera: following the player, clamped pitch, fixed distance bounds, the
// auto-rotation keys, drag easing and pulling in at walls.
#include "game/control/orbit_camera.h"

#include <cmath>

#include "control_fixture.h"
#include "engine/core/log.h"

namespace curbside::testing {
namespace {

class OrbitScene : public ControlFixture {
 public:
  explicit OrbitScene(bool withPlayer = true) {
    if (withPlayer) {
      GameObject& car = GameObject::create("Car");
      car.tag = "Player";
      car.transform().setPosition({5, 1, 5});
      car.addComponent<Rigidbody>().isKinematic = true;
      car.addComponent<BoxCollider>().size = {2, 1.5f, 4};
      player = &car;
    }
    GameObject& cam = GameObject::create("Camera");
    cam.transform().setEulerAngles({20, 90, 0});
    orbit = &cam.addComponent<OrbitCamera>();
  }
  Transform& camera() { return orbit->transform(); }
  GameObject* player = nullptr;
  OrbitCamera* orbit = nullptr;
};

TEST(OrbitCamera, ClampAngleWrapsOnceThenClamps) {
  struct Case {
    float angle, min, max, expected;
  };
  for (Case c : {Case{50, -20, 80, 50}, Case{90, -20, 80, 80}, Case{-30, -20, 80, -20},
                 Case{-370, -20, 80, -10}, Case{370, -20, 80, 10}, Case{-725, -400, 400, -365},
                 Case{360, -20, 400, 360}}) {
    EXPECT_FLOAT_EQ(OrbitCamera::ClampAngle(c.angle, c.min, c.max), c.expected)
        << c.angle << " in [" << c.min << ", " << c.max << "]";
  }
}

TEST(OrbitCamera, StandsDistanceBehindThePlayerAtItsStartingAngles) {
  OrbitScene f;
  f.frames(1);
  EXPECT_NEAR(f.orbit->rotationXAxis, 20, 1e-3f);
  EXPECT_NEAR(f.orbit->rotationYAxis, 90, 1e-3f);
  EXPECT_EQ(f.orbit->target.get(), &f.player->transform());
  Quaternion r = Quaternion::euler(20, 90, 0);
  expectNear(f.camera().position(), r * Vector3{0, 0, -8} + Vector3{5, 1, 5}, "position");
  EXPECT_LT(Quaternion::angle(f.camera().rotation(), r), 0.01f);
  // The player moves: the camera follows at the same distance.
  f.player->transform().setPosition({-3, 1, 0});
  f.frames(1);
  EXPECT_NEAR((f.camera().position() - Vector3{-3, 1, 0}).magnitude(), 8, 1e-3f);
}

TEST(OrbitCamera, StartsFromACameraPitchedUpwardsWithoutSnappingToTheBound) {
  struct Case {
    Vector3 euler;
    float pitch, yaw;
  };
  for (Case c :
       {Case{{-10, 0, 0}, -10, 0}, Case{{30, 200, 0}, 30, 200}, Case{{-30, 0, 0}, -20, 0}}) {
    OrbitScene f;
    f.camera().setEulerAngles(c.euler);
    f.frames(1);
    EXPECT_NEAR(f.orbit->rotationXAxis, c.pitch, 1e-3f) << "pitch " << c.euler.x;
    EXPECT_NEAR(f.orbit->rotationYAxis, c.yaw, 1e-3f) << "pitch " << c.euler.x;
  }
}

TEST(OrbitCamera, WithoutTargetStaysAndWarnsEveryFrame) {
  OrbitScene f(false);
  LogCapture log;
  f.frames(3);
  EXPECT_EQ(log.countContaining("Orbit Camera - No Target Set"), 3);
  expectNear(f.camera().position(), {}, "position");
}

TEST(OrbitCamera, PitchDragStopsAtTheBounds) {
  struct Case {
    float dy, bound;
  };
  // Dragging down pitches up (the pitch falls by the drag velocity) and the other way round.
  for (Case c : {Case{-400, 80}, Case{400, -20}}) {
    OrbitScene f;
    f.frames(1);
    f.input->touchBegin(0, {500, 500});
    f.frames(1);
    for (int i = 1; i <= 10; ++i) {
      f.input->touchMove(0, {500, 500 + c.dy * i});
      f.frames(1);
      EXPECT_GE(f.orbit->rotationXAxis, -20);
      EXPECT_LE(f.orbit->rotationXAxis, 80);
    }
    EXPECT_FLOAT_EQ(f.orbit->rotationXAxis, c.bound) << "drag " << c.dy;
  }
}

TEST(OrbitCamera, HorizontalDragTurnsAndEasesOut) {
  OrbitScene f;
  f.frames(1);
  f.input->touchBegin(0, {500, 500});
  f.frames(1);
  f.input->touchMove(0, {600, 500});
  f.frames(1);
  // 100 px × 0.02, then eased by a sixtieth of a second × smoothTime 2.
  EXPECT_NEAR(f.orbit->rotationYAxis, 92, 1e-3f);
  EXPECT_NEAR(f.orbit->velocityX, 2 * (1 - 2.0f / 60), 1e-4f);
  f.input->touchEnd(0, {600, 500});
  // It keeps turning while the velocity dies away: 2 / (1/30) = 60 degrees in all.
  f.frames(600);
  EXPECT_LT(std::fabs(f.orbit->velocityX), 1e-3f);
  EXPECT_NEAR(f.orbit->rotationYAxis, 90 + 60, 0.1f);
}

TEST(OrbitCamera, ScrollChangesDistanceOnlyWithinItsBounds) {
  struct Case {
    float min, max, notches, expected;
  };
  for (Case c : {Case{8, 8, 3, 8}, Case{8, 8, -3, 8}, Case{2, 12, 4, 6}, Case{2, 12, 40, 2},
                 Case{2, 12, -40, 12}}) {
    OrbitScene f;
    f.orbit->distanceMin = c.min;
    f.orbit->distanceMax = c.max;
    f.frames(1);
    f.input->scroll(c.notches);
    f.frames(1);
    EXPECT_FLOAT_EQ(f.orbit->distance, c.expected) << c.notches << " notches";
  }
}

TEST(OrbitCamera, ShiftSpinsFastAndRKeepsTheSpin) {
  struct Case {
    const char* what;
    bool rFirst;       // "r" released before Shift goes down
    bool rWhileShift;  // "r" released while Shift is held
    bool spinningAfterShift;
  };
  for (Case c : {Case{"shift alone", false, false, false}, Case{"r then shift", true, false, true},
                 Case{"r during shift", false, true, false}}) {
    OrbitScene f;
    f.frames(1);
    if (c.rFirst) {
      f.tap(Key::r);
      f.frames(2);
      EXPECT_TRUE(f.orbit->autoRotateOn) << c.what;
    }
    f.input->keyDown(Key::leftShift);
    f.frames(1);
    EXPECT_TRUE(f.orbit->autoRotateOn) << c.what;
    EXPECT_FLOAT_EQ(f.orbit->autoRotateSpeed, 5) << c.what;
    if (c.rWhileShift) {
      f.tap(Key::r);
      f.frames(2);
      EXPECT_FALSE(f.orbit->autoRotateOn) << c.what << ": off at once";
    }
    f.input->keyUp(Key::leftShift);
    f.frames(1);
    EXPECT_EQ(f.orbit->autoRotateOn, c.spinningAfterShift) << c.what;
    EXPECT_FLOAT_EQ(f.orbit->autoRotateSpeed, 1) << c.what;
    EXPECT_FALSE(f.orbit->faster) << c.what;
  }
}

TEST(OrbitCamera, AutoRotationTurnsAtItsSpeedEitherWay) {
  for (bool reverse : {false, true}) {
    OrbitScene f;
    f.orbit->autoRotateOn = true;
    f.orbit->autoRotateSpeed = 3;
    f.orbit->autoRotateReverse = reverse;
    f.orbit->smoothTime = 0;  // no easing, so the turn adds up plainly
    f.frames(61);
    EXPECT_TRUE(f.orbit->rkeyActive);
    float turned = f.orbit->rotationYAxis - 90;
    // Velocity changes by 3 × dt a frame and is never eased. The first frame still turns
    // forward: the direction is taken from autoRotateReverse after the velocity changes.
    float step = 3.0f / 60;
    float expected = reverse ? step * (2 * 61 - 61 * 62 / 2.0f) : step * 61 * 62 / 2.0f;
    EXPECT_NEAR(turned, expected, 0.01f) << "reverse " << reverse;
  }
}

TEST(OrbitCamera, PullsInToAWallButNotToItsOwnVehicle) {
  OrbitScene f;
  f.orbit->collision = true;
  f.camera().setEulerAngles({0, 0, 0});  // behind the car along -z
  f.frames(2);
  EXPECT_NEAR(f.orbit->distance, 8, 1e-3f) << "the car's own box does not count";
  GameObject& wall = GameObject::create("Wall");
  wall.transform().setPosition({5, 1, 5 - 5.5f});
  wall.addComponent<BoxCollider>().size = {10, 10, 1};
  f.frames(2);
  EXPECT_NEAR(f.orbit->distance, 5, 0.01f);  // the wall's near face
  EXPECT_NEAR(f.camera().position().z, 0, 0.01f);
  f.engine.world().destroy(wall);
  f.frames(3);
  EXPECT_NEAR(f.orbit->distance, 8, 1e-3f) << "back out once the wall is gone";
}

TEST(OrbitCamera, PassesItsOwnVehicleMetFromOutside) {
  OrbitScene f;
  f.orbit->collision = true;
  f.camera().setEulerAngles({0, 0, 0});
  // The car's box lies behind its origin, so the line meets it from outside first.
  f.player->getComponent<BoxCollider>()->center = {0, 0, -2.5f};
  f.player->getComponent<BoxCollider>()->size = {2, 1.5f, 3};
  GameObject& wall = GameObject::create("Wall");
  wall.transform().setPosition({5, 1, 5 - 5.5f});
  wall.addComponent<BoxCollider>().size = {10, 10, 1};
  f.frames(2);
  EXPECT_NEAR(f.orbit->distance, 5, 0.01f);
}

TEST(OrbitCamera, FreezesTheRotationOfItsOwnBody) {
  OrbitScene f;
  Rigidbody& body = f.orbit->gameObject().addComponent<Rigidbody>();
  body.isKinematic = true;
  f.frames(1);
  EXPECT_TRUE(body.freezeRotation());
}

}  // namespace
}  // namespace curbside::testing
