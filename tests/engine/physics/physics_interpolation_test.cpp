// Drawing between physics states: the drawn pose keeps pace with frames of any length, a
// teleport is not smeared, children follow their body, and headless engines draw Transforms.
#include <gtest/gtest.h>

#include "tests/engine/physics/physics_fixture.h"

namespace curbside::testing {
namespace {

class Interpolation : public PhysicsFixture {
 protected:
  Interpolation() { physics.setInterpolation(true); }

  // A box sliding along +x at 6 m/s, moving from the first step on.
  GameObject& slider(Vector3 start = Vector3::zero()) {
    GameObject& o = object("Slider", start);
    box(o, {0.5f, 0.5f, 0.5f});
    mover(o, {kSpeed, 0, 0});
    return o;
  }
  Vector3 drawn(const Transform& t) const {
    Vector3 p;
    Quaternion r;
    physics.drawnPose(t, p, r);
    return p;
  }

  static constexpr float kSpeed = 6;
};

TEST_F(Interpolation, DrawnPoseAdvancesWithEachFrameWhateverItsLength) {
  GameObject& o = slider();
  steps(3);
  float last = drawn(o.transform()).x;
  // Frames shorter and longer than a step, some with no step and some with two.
  for (double sixtieths : {0.4, 0.4, 1.3, 0.7, 2.2, 0.1, 1.0, 1.75}) {
    const double seconds = sixtieths / 60;
    engine.frame(seconds);
    const float now = drawn(o.transform()).x;
    EXPECT_NEAR(now - last, kSpeed * seconds, 1e-4) << "a frame of " << sixtieths << "/60 s";
    EXPECT_LE(now, o.transform().position().x + 1e-5f) << "never ahead of the simulation";
    last = now;
  }
  EXPECT_EQ(o.transform().position().y, 0.0f) << "the simulation pose is left alone";
}

TEST_F(Interpolation, FramesOfWholeStepsDrawThePoseTheLastStepStartedFrom) {
  GameObject& o = slider();
  steps(5);
  EXPECT_EQ(physics.interpolationFraction(), 0.0f);
  EXPECT_NEAR(drawn(o.transform()).x, o.transform().position().x - kSpeed / 60, 1e-5);
}

TEST_F(Interpolation, ATeleportIsDrawnAsAJumpNotSmearedAcrossIt) {
  GameObject& o = slider();
  steps(3);
  engine.frame(0.5 / 60);
  // Moved by game code after the step: drawn where it was put at once.
  o.transform().setPosition({-20, 0, 0});
  EXPECT_EQ(drawn(o.transform()), Vector3(-20, 0, 0));
  Vector3 p;
  Quaternion r;
  EXPECT_FALSE(physics.interpolatedPose(o.transform(), p, r));
  // The next step starts from the new place.
  engine.frame(1.0 / 60);
  EXPECT_NEAR(drawn(o.transform()).x, -20 + kSpeed * 0.5f / 60, 1e-4);
}

TEST_F(Interpolation, ChildrenFollowTheirBodysDrawnPoseAndOthersTheirTransforms) {
  GameObject& o = slider();
  o.transform().setRotation(Quaternion::euler(0, 90, 0));
  GameObject& seat = object("Seat", Vector3::zero(), &o.transform());
  seat.transform().setLocalPosition({0, 1, 2});
  GameObject& still = object("Still", {3, 4, 5});
  steps(2);
  engine.frame(0.5 / 60);
  const Vector3 body = drawn(o.transform());
  EXPECT_LT(body.x, o.transform().position().x);
  // Local +z is world +x once the body has turned a quarter to the right.
  const Vector3 expected = body + Vector3(2, 1, 0);
  EXPECT_NEAR(Vector3::distance(drawn(seat.transform()), expected), 0.0f, 1e-4f);
  EXPECT_EQ(drawn(still.transform()), Vector3(3, 4, 5));
}

TEST(InterpolationSwitch, HeadlessEnginesDrawTheSimulationPose) {
  registerPhysicsTypes();
  for (bool headless : {true, false}) {
    Engine engine(EngineOptions{.headless = headless});
    PhysicsWorld& physics = installPhysics(engine);
    EXPECT_EQ(physics.interpolates(), !headless);
    GameObject& o = GameObject::create("Faller");
    o.addComponent<BoxCollider>();
    o.addComponent<Rigidbody>();
    engine.runFrames(3);
    engine.frame(0.5 / 60);
    Vector3 p;
    Quaternion r;
    physics.drawnPose(o.transform(), p, r);
    EXPECT_EQ(p == o.transform().position(), headless) << "headless " << headless;
    EXPECT_EQ(physics.interpolationFraction() > 0.4f, !headless) << "headless " << headless;
  }
}

}  // namespace
}  // namespace curbside::testing
