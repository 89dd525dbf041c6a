// Collider shapes from scene files, their sizes and scale, and fields that change or are wrong.
#include "engine/physics/collider.h"

#include <gmock/gmock.h>

#include "engine/core/log.h"
#include "physics_fixture.h"

namespace curbside::testing {
namespace {

// Checks that colliders made from scene text or from code reach the simulation with the right
// size, place and body, and follow later edits. The tests set plain fields, run steps() so that
// physics picks them up, and then look from outside: with a ray through hitAlongX(), through
// captured log messages, or through the trigger hooks noted in the journal. In the ray tests
// objects stand at different heights, so the y given to hitAlongX() picks the one measured.
class Colliders : public PhysicsFixture {
 protected:
  // Distance from the origin along +x to the first solid hit, or -1.
  float hitAlongX(float y = 0) {
    RaycastHit hit;
    // The ray starts at x = -10, so taking 10 off the distance gives the x of the hit: 9 travelled
    // means a face at x = -1.
    return physics.raycast({-10, y, 0}, {1, 0, 0}, 100, hit) ? hit.distance - 10 : -1;
  }
};

TEST_F(Colliders, SceneFilesPlaceBodiesAndEveryShapeAtItsSize) {
  // The car's box spans y 0 to 1, as its centre is lifted by half its height. The rock's last
  // point, its origin, lies inside the hull of the other four and must not change the surface.
  ASSERT_TRUE(engine.scenes().loadFromText(R"({"objects": [
      {"name": "Car", "position": [0, 0, 0], "components": [
         {"type": "Rigidbody", "mass": 1200, "isKinematic": true, "useGravity": false,
          "drag": 0.1, "angularDrag": 0.2, "freezeRotationY": true, "centerOfMass": [0, -0.5, 0]},
         {"type": "BoxCollider", "size": [2, 1, 4], "center": [0, 0.5, 0]}]},
      {"name": "Ball", "position": [0, 10, 0], "scale": [2, 2, 2], "components": [
         {"type": "SphereCollider", "radius": 0.5}]},
      {"name": "Pill", "position": [0, 20, 0], "components": [
         {"type": "CapsuleCollider", "radius": 0.5, "height": 3, "direction": 0}]},
      {"name": "Rock", "position": [0, 30, 0], "components": [
         {"type": "MeshCollider", "points": [[-1, -1, -1], [2, 0, 0], [-1, 1, -1], [-1, 0, 1],
                                             [0, 0, 0]]}]},
      {"name": "Gate", "position": [0, 40, 0], "components": [
         {"type": "BoxCollider", "isTrigger": true}]}]})",
                                           "physics scene"));
  GameObject* car = engine.world().find("Car");
  ASSERT_NE(car, nullptr);
  Rigidbody* body = car->getComponent<Rigidbody>();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->mass, 1200);
  EXPECT_TRUE(body->isKinematic);
  EXPECT_FALSE(body->useGravity);
  EXPECT_TRUE(body->freezeRotationY);
  EXPECT_EQ(body->centerOfMass, Vector3(0, -0.5f, 0));
  EXPECT_TRUE(engine.world().find("Gate")->getComponent<BoxCollider>()->isTrigger);
  steps(1);
  EXPECT_EQ(car->getComponent<BoxCollider>()->attachedRigidbody(), body);
  EXPECT_NEAR(hitAlongX(0.9f), -1, 1e-3f) << "box from x=-1, lifted by its centre";
  EXPECT_EQ(hitAlongX(-0.1f), -1) << "below the box: the ray passes under... to nothing";
  EXPECT_NEAR(hitAlongX(10), -1, 1e-3f) << "a 0.5 sphere scaled by 2";
  EXPECT_NEAR(hitAlongX(20), -1.5f, 1e-3f) << "a capsule 3 long along x";
  EXPECT_NEAR(hitAlongX(30), -1, 2e-3f) << "the hull's far side, within its margin";
  EXPECT_EQ(hitAlongX(40), -1) << "triggers are not hit";
}

TEST_F(Colliders, WrongFieldsAreReportedOnceAndTheColliderWaitsUntilFixed) {
  LogCapture log;
  GameObject& wall = object("Level/Wall", {0, 0, 0});
  BoxCollider& wallBox = box(wall, {1, -2, 1});
  GameObject& ball = object("Ball", {0, 5, 0});
  SphereCollider& sphere = ball.addComponent<SphereCollider>();
  sphere.radius = std::nanf("");
  GameObject& rock = object("Rock", {0, 10, 0});
  rock.addComponent<MeshCollider>();
  // Three steps with the same wrong values must give one message each, not one per step.
  steps(3);
  EXPECT_EQ(log.countContaining("Wall (BoxCollider): size must be finite and not negative"), 1);
  EXPECT_EQ(log.countContaining("Ball (SphereCollider): radius must be finite"), 1);
  EXPECT_EQ(log.countContaining("Rock (MeshCollider): the hull has no points"), 1);
  EXPECT_EQ(hitAlongX(0), -1);
  // Assigning the fields is the whole repair: the next step picks them up, and the faces appear at
  // half the width, -0.5, and at the radius, -1.
  wallBox.size = {1, 2, 1};
  sphere.radius = 1;
  steps(1);
  EXPECT_NEAR(hitAlongX(0), -0.5f, 1e-3f);
  EXPECT_NEAR(hitAlongX(5), -1, 1e-3f);
  // The rock still has no points, so this also shows that the fourth step did not report it again.
  EXPECT_EQ(log.count(LogLevel::error), 3);
}

TEST_F(Colliders, ResizingKeepsPairsAndReparentingMovesAColliderBetweenBodies) {
  GameObject& zoneObject = zone("Zone", {0, 0, 0});
  GameObject& car = object("Car", {0, 0, 0});
  mover(car, {});
  GameObject& part = object("Part", {0, 0, 0}, &car.transform());
  box(part, {0.5f, 0.5f, 0.5f});
  probe(zoneObject, "zone");
  steps(2);
  zoneObject.getComponent<BoxCollider>()->size = {3, 3, 3};
  steps(2);
  // Two steps before and two after the resize give four stays under a single enter, so the new
  // size did not end the pair and start another.
  EXPECT_EQ(countOf(*journal, "zone.enter:Part"), 1);
  EXPECT_EQ(countOf(*journal, "zone.stay:Part"), 4);
  EXPECT_EQ(countOf(*journal, "zone.exit:Part"), 0);
  EXPECT_EQ(part.getComponent<BoxCollider>()->attachedRigidbody(), car.getComponent<Rigidbody>());
  // Moved off the car, the part is static: against a static trigger it no longer counts.
  part.transform().setParent(nullptr);
  steps(1);
  EXPECT_EQ(part.getComponent<BoxCollider>()->attachedRigidbody(), nullptr);
  EXPECT_EQ(countOf(*journal, "zone.exit:Part"), 1);
  // A body added to it claims it again.
  mover(part, {});
  steps(1);
  // Counted from the start of the test: the first enter plus the one after the part got its own
  // body.
  EXPECT_EQ(countOf(*journal, "zone.enter:Part"), 2);
}

}  // namespace
}  // namespace curbside::testing
