// Kinematic bodies, forces, drag, frozen rotation and the centre of mass.
#include "engine/physics/rigidbody.h"

#include <gmock/gmock.h>

#include "physics_fixture.h"

namespace curbside::testing {
namespace {

class Bodies : public PhysicsFixture {};

TEST_F(Bodies, AKinematicBodyStopsWhereItIsAndFallsAgainWhenReleased) {
  GameObject& crate = object("Crate", {0, 10, 0});
  box(crate, Vector3::one());
  Rigidbody& body = crate.addComponent<Rigidbody>();
  steps(20);
  body.isKinematic = true;
  steps(1);
  const Vector3 held = crate.transform().position();
  EXPECT_LT(held.y, 10.0f);
  steps(30);
  EXPECT_EQ(crate.transform().position(), held);
  EXPECT_EQ(body.velocity(), Vector3::zero());
  body.isKinematic = false;
  steps(30);
  EXPECT_LT(crate.transform().position().y, held.y - 1.0f);
  EXPECT_NEAR(body.velocity().y, -9.81f * 30 / 60, 0.01f) << "released from rest";
}

TEST_F(Bodies, MovePositionCarriesAKinematicBodyThatPushesDynamicOnes) {
  GameObject& pusher = object("Pusher", {0, 0, 0});
  box(pusher, Vector3::one());
  Rigidbody& body = pusher.addComponent<Rigidbody>();
  body.isKinematic = true;
  GameObject& crate = object("Crate", {1.2f, 0, 0});
  box(crate, {0.5f, 0.5f, 0.5f});
  Rigidbody& crateBody = mover(crate, {});
  for (int i = 1; i <= 30; ++i) {
    body.movePosition({i * 0.05f, 0, 0});
    steps(1);
    EXPECT_NEAR(pusher.transform().position().x, i * 0.05f, 1e-5f);
  }
  EXPECT_GT(crate.transform().position().x, 1.5f);
  EXPECT_GT(crateBody.velocity().x, 1.0f);
}

TEST_F(Bodies, ForceModesChangeVelocityByTheirOwnRules) {
  // Mass 2; one step of 1/60 s for the continuous modes.
  struct Case {
    ForceMode mode;
    float expected;
  };
  for (Case c : {Case{ForceMode::force, 10.0f / 2 / 60}, Case{ForceMode::acceleration, 10.0f / 60},
                 Case{ForceMode::impulse, 5.0f}, Case{ForceMode::velocityChange, 10.0f}}) {
    Engine local;
    installPhysics(local);
    GameObject& crate = object("Crate", {0, 0, 0});
    box(crate, Vector3::one());
    Rigidbody& body = mover(crate, {});
    body.mass = 2;
    steps(1);
    body.addForce({10, 0, 0}, c.mode);
    steps(1);
    EXPECT_NEAR(body.velocity().x, c.expected, 1e-4f) << "mode " << int(c.mode);
    steps(1);
    EXPECT_NEAR(body.velocity().x, c.expected, 1e-4f) << "forces last one step";
  }
}

TEST_F(Bodies, DragDecaysVelocityExponentiallyAndFrozenAxesDoNotTurn) {
  GameObject& puck = object("Puck", {0, 0, 0});
  box(puck, Vector3::one());
  Rigidbody& body = mover(puck, {4, 0, 0});
  body.drag = 1;
  GameObject& wheel = object("Wheel", {0, 5, 0});
  box(wheel, Vector3::one());
  Rigidbody& wheelBody = mover(wheel, {});
  wheelBody.freezeRotationX = wheelBody.freezeRotationZ = true;
  steps(60);
  EXPECT_NEAR(body.velocity().x, 4 * std::exp(-1.0f), 0.01f);
  wheelBody.addTorque({50, 50, 50}, ForceMode::impulse);
  steps(10);
  Vector3 spin = wheelBody.angularVelocity();
  EXPECT_EQ(spin.x, 0);
  EXPECT_EQ(spin.z, 0);
  EXPECT_GT(spin.y, 1000.0f) << "degrees per second about the free axis";
  wheelBody.setFreezeRotation(true);
  steps(1);
  EXPECT_EQ(wheelBody.angularVelocity(), Vector3::zero());
}

TEST_F(Bodies, ALowCentreOfMassKeepsATiltedBoxUprightWhereAHighOneTips) {
  // A 0.5 x 2 x 0.5 box stands on a corner, tilted 20 degrees. It rights itself while its
  // centre of mass is inside the corner's reach (atan(0.25 / height above the base)).
  struct Case {
    float centreHeight;  // above the object's origin, which is the box's middle
    bool upright;
  };
  for (Case c : {Case{-0.9f, true}, Case{0.9f, false}}) {
    Engine local;
    installPhysics(local);
    box(object("Ground", {0, -0.5f, 0}), {20, 1, 20});
    GameObject& post = object("Post", {0, 1.05f, 0});
    post.transform().setEulerAngles({0, 0, 20});
    box(post, {0.5f, 2, 0.5f});
    Rigidbody& body = post.addComponent<Rigidbody>();
    body.centerOfMass = {0, c.centreHeight, 0};
    steps(240);
    const float up = post.transform().up().y;
    EXPECT_EQ(up > 0.99f, c.upright) << "centre at " << c.centreHeight << ", up.y " << up;
  }
}

}  // namespace
}  // namespace curbside::testing
