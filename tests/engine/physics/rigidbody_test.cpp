// Kinematic bodies, forces, drag, frozen rotation, the centre of mass and bodies at rest.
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

// Bodies asleep are set aside and their bounds are refreshed only when something moves them:
// each must still be met where it now is.
class AtRest : public PhysicsFixture {
 protected:
  AtRest() { box(object("Ground", {0, -0.5f, 0}), {100, 1, 100}); }
  // A crate that has come to rest on the ground.
  Rigidbody& sleeper(const std::string& name, Vector3 at) {
    GameObject& crate = object(name, at);
    box(crate, Vector3::one());
    Rigidbody& body = crate.addComponent<Rigidbody>();
    for (int i = 0; i < 600 && !body.isSleeping(); ++i) steps(1);
    EXPECT_TRUE(body.isSleeping()) << name;
    return body;
  }
  // Where a ball dropped at x, z comes to stand.
  float landingHeight(float x, float z) {
    GameObject& ball = object("Ball", {x, 4, z});
    ball.addComponent<SphereCollider>().radius = 0.25f;
    ball.addComponent<Rigidbody>();
    steps(120);
    return ball.transform().position().y;
  }
};

TEST_F(AtRest, ATeleportedSleepingBodyIsMetWhereItNowIs) {
  Rigidbody& crate = sleeper("Crate", {0, 0.5f, 0});
  crate.transform().setPosition({10, 0.5f, 0});
  physics.syncTransforms();
  RaycastHit hit;
  ASSERT_TRUE(physics.lineCast({10, 5, 0}, {10, -1, 0}, hit)) << "a ray at once";
  EXPECT_EQ(hit.collider->gameObject().name, "Crate");
  EXPECT_NEAR(hit.point.y, 1, 1e-3f);
  EXPECT_NEAR(landingHeight(10, 0), 1.25f, 0.05f) << "on the crate, not through it";
  EXPECT_NEAR(landingHeight(0, 0), 0.25f, 0.05f) << "nothing left where it was";
}

TEST_F(AtRest, AMovedKinematicBodyIsMetWhereItNowIs) {
  GameObject& platform = object("Platform", {0, 0.5f, 0});
  box(platform, {2, 1, 2});
  platform.addComponent<Rigidbody>().isKinematic = true;
  steps(5);
  platform.transform().setPosition({10, 0.5f, 0});
  EXPECT_NEAR(landingHeight(10, 0), 1.25f, 0.05f);
  platform.getComponent<Rigidbody>()->movePosition({20, 0.5f, 0});
  steps(1);
  EXPECT_NEAR(landingHeight(20, 0), 1.25f, 0.05f);
}

TEST_F(AtRest, ABodyAtRestIsPushedByAMovingOneAndWokenByCalls) {
  Rigidbody& crate = sleeper("Crate", {0, 0.5f, 0});
  probe(crate.gameObject(), "crate");
  journal->clear();
  // A slider on the ground, fast enough to cross the crate's reach within one step.
  GameObject& slider = object("Slider", {-3, 0.5f, 0});
  box(slider, Vector3::one());
  slider.addComponent<Rigidbody>().setVelocity({12, 0, 0});
  steps(30);
  EXPECT_GT(crate.transform().position().x, 0.5f) << "pushed, not a wall";
  EXPECT_EQ(countOf(*journal, "crate.collision:Slider"), 1);
  EXPECT_EQ(countOf(*journal, "crate.collision:Ground"), 0) << "still the pair it had";
  // Asleep again, a call wakes it before the next step.
  for (int i = 0; i < 600 && !crate.isSleeping(); ++i) steps(1);
  ASSERT_TRUE(crate.isSleeping());
  const float x = crate.transform().position().x;
  crate.setVelocity({0, 0, 2});
  steps(10);
  EXPECT_GT(crate.transform().position().z, 0.1f);
  EXPECT_NEAR(crate.transform().position().x, x, 0.05f);
}

TEST_F(AtRest, ABodySetAsideFollowsItsFieldsAndTheTriggersOnIt) {
  // Drag set while it rests holds once a call wakes it: it slides under 1 m, not metres.
  Rigidbody& slow = sleeper("Slow", {0, 0.5f, 0});
  slow.drag = 5;
  slow.setVelocity({5, 0, 0});
  steps(1);
  EXPECT_LT(slow.velocity().x, 4.8f) << "from the first step";
  steps(59);
  EXPECT_LT(slow.transform().position().x, 1.0f);
  EXPECT_GT(slow.transform().position().x, 0.1f);

  // Made kinematic while it rests, it goes where it is moved.
  Rigidbody& lifted = sleeper("Lifted", {-10, 0.5f, 0});
  lifted.isKinematic = true;
  lifted.movePosition({-10, 3.5f, 0});
  steps(1);
  EXPECT_NEAR(lifted.transform().position().y, 3.5f, 1e-4f);
  EXPECT_NEAR(landingHeight(-10, 0), 4.25f, 0.05f) << "on it where it was lifted";

  // A trigger added to a body at rest, and then moved on it, meets the zones where it is.
  Rigidbody& post = sleeper("Post", {10, 0.5f, 0});
  probe(zone("Gate", {10, 0.5f, 3}), "gate");
  GameObject& sensor = object("Sensor", {10, 0.5f, 3}, &post.transform());
  box(sensor, {0.5f, 0.5f, 0.5f}, true);
  steps(2);
  EXPECT_EQ(countOf(*journal, "gate.enter:Sensor"), 1);
  EXPECT_TRUE(post.isSleeping());
  sensor.transform().setLocalPosition({0, 0, -3});
  steps(2);
  EXPECT_EQ(countOf(*journal, "gate.exit:Sensor"), 1);
  EXPECT_TRUE(post.isSleeping());
}

}  // namespace
}  // namespace curbside::testing
