// Stepping, time scale, transforms that move colliders and bodies, ray casts, substep callbacks.
#include "engine/physics/physics_world.h"

#include <gmock/gmock.h>
#include <functional>

#include "physics_fixture.h"

namespace curbside::testing {
namespace {

// Builds small scenes, advances them by fixed steps or frames of chosen length, and compares
// poses, velocities, query hits and contact journals with values worked out by hand. The fixture
// gives each test an engine with physics and an empty journal. Probes append to that journal while
// a step runs, so tests with several phases clear it before the next move. Scenes queried before a
// first step call syncTransforms, which brings their colliders into the world without moving a
// body. Where a test makes a second engine, the object builders and steps() act on that one,
// because they go through the current engine.
class Stepping : public PhysicsFixture {};

TEST_F(Stepping, GravityPullsDynamicBodiesAtNineEightyOne) {
  GameObject& ball = object("Ball", {0, 0, 0});
  ball.addComponent<SphereCollider>();
  Rigidbody& body = ball.addComponent<Rigidbody>();
  body.angularDrag = 0;
  // Velocity changes before position in each substep, so substep n falls n * 9.81 / 120² m. Over
  // 120 substeps that sums to 4.946 m, where the closed form gives 4.905 m; the tolerance of 1e-3
  // is tight enough to tell the two apart.
  steps(60);
  // Semi-implicit Euler over 120 substeps of 1/120 s.
  EXPECT_NEAR(ball.transform().position().y, -9.81f / 2 * 121 / 120, 1e-3f);
  EXPECT_NEAR(body.velocity().y, -9.81f, 1e-3f);
  EXPECT_EQ(physics.gravity(), Vector3(0, -9.81f, 0));
}

TEST_F(Stepping, TimeScaleZeroStepsNothing) {
  GameObject& ball = object("Ball", {0, 0, 0});
  ball.addComponent<SphereCollider>();
  ball.addComponent<Rigidbody>();
  // Ten metres wide, so the ball is still inside after its few steps of falling and each step that
  // runs adds exactly one stay.
  probe(zone("Zone", {0, 0, 0}, {10, 10, 10}), "zone");
  // Two steps give two stays: the step that notes the enter notes a stay as well.
  steps(2);
  const Vector3 before = ball.transform().position();
  GameClock::setTimeScale(0);
  steps(10);
  EXPECT_EQ(ball.transform().position(), before);
  EXPECT_EQ(countOf(*journal, "zone.stay:Ball"), 2) << "no steps, no stays";
  // One frame at normal scale must add one stay, not eleven: time that passed while the scale was
  // zero is not owed and made up later.
  GameClock::setTimeScale(1);
  steps(1);
  EXPECT_LT(ball.transform().position().y, before.y);
  EXPECT_EQ(countOf(*journal, "zone.stay:Ball"), 3);
}

TEST_F(Stepping, RayAndLineCastsReportTheFirstHitAndItsDistance) {
  box(object("Near", {5, 0, 0}), Vector3::one());
  box(object("Far", {10, 0, 0}), Vector3::one());
  // A trigger in front of Near, with its face at 1.5. Casts pass through it unless they ask for
  // triggers, which is why the same direction can report either Near or Gate.
  zone("Gate", {2, 0, 0});
  GameObject& car = object("Car", {0, 0, 5});
  car.addComponent<Rigidbody>().isKinematic = true;
  // The position is in world space even with a parent, so the door's near face lies at 5.5 - 0.1 =
  // 5.4 along z. The body sits on the car and the collider on its child.
  box(object("Door", {0, 0, 5.5f}, &car.transform()), {1, 1, 0.2f});
  physics.syncTransforms();  // new colliders are found before the first step too

  struct Case {
    Vector3 origin, direction;
    float maxDistance;
    bool triggers;
    const char* hit;  // null: nothing
    float distance;
  };
  // Distances run to the near face: Near is one metre wide at x = 5, so 4.5, and a reach of 4.4
  // misses it. The direction of length 3 must still give 1.5, as distance is in metres and not in
  // multiples of the direction. A zero direction and a negative reach find nothing.
  const Case cases[] = {
      {{0, 0, 0}, {1, 0, 0}, 100, false, "Near", 4.5f},
      {{0, 0, 0}, {3, 0, 0}, 100, true, "Gate", 1.5f},
      {{0, 0, 0}, {1, 0, 0}, 4.4f, false, nullptr, 0},
      {{0, 0, 0}, {-1, 0, 0}, 100, false, nullptr, 0},
      {{20, 0, 0}, {-1, 0, 0}, 100, false, "Far", 9.5f},
      {{0, 0, 0}, {0, 0, 1}, 100, false, "Door", 5.4f},
      {{0, 0, 0}, {0, 0, 0}, 100, false, nullptr, 0},
      {{0, 0, 0}, {1, 0, 0}, -1, false, nullptr, 0},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    const bool found = physics.raycast(c.origin, c.direction, c.maxDistance, hit, c.triggers);
    ASSERT_EQ(found, c.hit != nullptr) << "towards " << c.direction.x << "," << c.direction.z;
    if (!found) continue;
    EXPECT_EQ(hit.collider->gameObject().name, c.hit);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    EXPECT_NEAR(Vector3::distance(hit.point, c.origin), c.distance, 1e-3f);
    // The rays run along the axes and meet the boxes face on, so the normal points straight back
    // and the dot product is -1.
    EXPECT_NEAR(Vector3::dot(hit.normal, c.direction.normalized()), -1.0f, 1e-4f);
  }
  RaycastHit hit;
  ASSERT_TRUE(physics.raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
  EXPECT_EQ(hit.rigidbody(), car.getComponent<Rigidbody>()) << "a child collider's body";
  // The line crosses Gate at 1.5 and still reports Near, so triggers are left out here by default.
  // The length of the line is the reach: ending at 4.6 it gets past the face at 4.5, ending at 4.4
  // it does not.
  EXPECT_TRUE(physics.lineCast({0, 0, 0}, {4.6f, 0, 0}, hit));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_FALSE(physics.lineCast({0, 0, 0}, {4.4f, 0, 0}, hit));
}

TEST_F(Stepping, SolidLineCastsSeeOnlySolidsAndAreExactOnLargeBoxes) {
  box(object("Ground", {0, -0.5f, 0}), {4000, 1, 4000});
  // Hangs across the line cast at x = 0, between y = 4 and y = 6, so the ground is found there
  // only if triggers are passed over.
  zone("Zone", {0, 5, 0}, {4, 2, 4});
  GameObject& own = object("Own", {10, 1, 0});
  box(own, Vector3::one());
  Rigidbody& ownBody = own.addComponent<Rigidbody>();
  GameObject& traffic = object("Traffic", {20, 1, 0});
  box(traffic, Vector3::one());
  traffic.addComponent<Rigidbody>();
  GameObject& parked = object("Parked", {30, 1, 0});
  box(parked, Vector3::one());
  parked.addComponent<Rigidbody>().isKinematic = true;
  // Bodies whose boxes sit off their centres of mass, so their shapes are compounds of boxes.
  GameObject& cone = object("Cone", {40, 0, 0});
  // The box is lifted by half its height: it stands on y = 0 and its top is at 0.8, while the
  // object's origin stays on the ground.
  box(cone, {0.4f, 0.8f, 0.4f}).center = {0, 0.4f, 0};
  cone.addComponent<Rigidbody>().isKinematic = true;
  GameObject& cart = object("Cart", {50, 0, 0});
  cart.addComponent<Rigidbody>().isKinematic = true;
  box(object("Bed", {50, 0.5f, 0}, &cart.transform()), Vector3::one());
  // Spans z from 0.2 to 0.4 and x from 49.9 to 50.1, so the line at x = 50.3, z = 0 goes past it
  // and lands on the bed's top at y = 1.
  box(object("Mast", {50, 2, 0.3f}, &cart.transform()), {0.2f, 2, 0.2f});
  // No step is run, so the dynamic Own and Traffic do not fall and their tops stay at the 1.5 the
  // table expects.
  physics.syncTransforms();
  struct Case {
    float x;
    bool passOwn, skipDynamic;
    const char* hit;
    float y;  // of the hit point
  };
  // Own and Traffic are each cast at twice, once hit and once passed over to reach the ground
  // below. Parked is kinematic, so skipping dynamic bodies must not skip it.
  for (Case c : {Case{0, false, false, "Ground", 0}, Case{1234.5f, false, false, "Ground", 0},
                 Case{10, false, false, "Own", 1.5f}, Case{10, true, false, "Ground", 0},
                 Case{20, false, false, "Traffic", 1.5f}, Case{20, false, true, "Ground", 0},
                 Case{30, false, true, "Parked", 1.5f}, Case{40.1f, false, false, "Cone", 0.8f},
                 Case{50.3f, false, false, "Bed", 1}}) {
    RaycastHit hit;
    // The comparison counts as 0 or 1, so only the far case also moves out along z, to -1234.5.
    // Each line falls from y = 10 to y = -10, which makes the expected distance 10 - y.
    const Vector3 from{c.x, 10, -1234.5f * (c.x > 1000)}, to = from - Vector3(0, 20, 0);
    ASSERT_TRUE(physics.solidLineCast(from, to, hit, c.passOwn ? &ownBody : nullptr, c.skipDynamic))
        << c.x;
    EXPECT_EQ(hit.collider->gameObject().name, c.hit) << c.x;
    if (c.y == 0)
      EXPECT_EQ(hit.point.y, 0.0f) << "exactly on the ground, at " << c.x;
    else
      EXPECT_NEAR(hit.point.y, c.y, 1e-5f) << c.x;
    EXPECT_NEAR(hit.distance, 10 - c.y, 1e-5f) << c.x;
    EXPECT_NEAR(hit.normal.y, 1, 1e-4f) << c.x;
  }
  RaycastHit hit;
  EXPECT_FALSE(physics.solidLineCast({0, 10, 0}, {0, 1, 0}, hit)) << "stops short of the ground";
  EXPECT_FALSE(physics.solidLineCast({0, 10, 0}, {0, 10, 0}, hit)) << "no length";
}

TEST_F(Stepping, SolidLineCastsAtOnceFindWhatEachFindsAlone) {
  box(object("Ground", {0, -0.5f, 0}), {4000, 1, 4000});
  // Lies between Own and Wall, across the lines cast ahead; neither way of casting may report it.
  zone("Zone", {0, 1, 3}, {4, 2, 1});
  GameObject& own = object("Own", {0, 1, 0});
  box(own, {2, 1, 4});
  Rigidbody& ownBody = own.addComponent<Rigidbody>();
  GameObject& wall = object("Wall", {0, 1, 4});
  box(wall, {1, 2, 0.5f});
  GameObject& ball = object("Ball", {1.5f, 0.5f, -3.5f});
  ball.addComponent<SphereCollider>().radius = 0.5f;
  GameObject& car = object("Car", {-1.5f, 0.5f, -4});
  box(object("Body", {-1.5f, 0.5f, -4}, &car.transform()), {1, 1, 1});
  box(object("Roof", {-1.5f, 1.2f, -4}, &car.transform()), {0.5f, 0.4f, 0.5f});
  car.addComponent<Rigidbody>();
  physics.syncTransforms();
  // A fan ahead and behind, straight, sideways, starting inside a shape and of no length. (A ray
  // grazing a face exactly may differ: Bullet's own tree test leaves those out.)
  std::vector<PhysicsWorld::LineCast> casts;
  auto line = [&](Vector3 from, Vector3 to) {
    PhysicsWorld::LineCast c;
    c.from = from;
    c.to = to;
    casts.push_back(c);
  };
  // Each side adds a line ahead and then one behind, so side i has indices 2i and 2i + 1. They
  // start at 2.1, just clear of Own, which ends at 2. The sides at 0.4 meet the wall, those at 1.5
  // pass it, and behind they meet the ball or the car.
  for (float side : {-1.5f, -0.4f, 0.0f, 0.4f, 1.5f}) {
    line({side, 0.6f, 2.1f}, {side, 0.6f, 6});
    line({side, 0.6f, -2.1f}, {side, 0.6f, -6});
  }
  line({-3, 1.3f, -4}, {3, 1.3f, -4});
  line({0, 1, 4}, {0, 1, 8});
  line({0, 0.2f, 0}, {0, -1, 0});
  line({2, 1, 2}, {2, 1, 2});
  // The same casts go through twice, so the second pass must overwrite the answers of the first.
  // Cast 10 shows it by going from a hit to none.
  for (bool skipDynamic : {false, true}) {
    physics.solidLineCasts(casts, &ownBody, skipDynamic);
    for (const PhysicsWorld::LineCast& c : casts) {
      RaycastHit alone;
      const bool found = physics.solidLineCast(c.from, c.to, alone, &ownBody, skipDynamic);
      ASSERT_EQ(c.hit, found) << c.from << " to " << c.to;
      if (!found) continue;
      EXPECT_EQ(c.result.collider, alone.collider) << c.from << " to " << c.to;
      EXPECT_FLOAT_EQ(c.result.distance, alone.distance) << c.from << " to " << c.to;
      EXPECT_NEAR(Vector3::distance(c.result.point, alone.point), 0, 1e-5f);
      EXPECT_NEAR(Vector3::distance(c.result.normal, alone.normal), 0, 1e-5f);
    }
    // Index 4 is the line ahead at side 0. Index 10 is the first line after the ten of the fan,
    // crossing at y = 1.3, above the car's lower box and the ball, which both end at 1, and
    // through the roof, which spans 1.0 to 1.4.
    ASSERT_TRUE(casts[4].hit) << "the wall ahead";
    EXPECT_EQ(casts[4].result.collider->gameObject().name, "Wall");
    ASSERT_EQ(casts[10].hit, !skipDynamic);
    if (!skipDynamic)
      EXPECT_EQ(casts[10].result.collider->gameObject().name, "Roof") << "a part of a compound";
  }
}

TEST_F(Stepping, StaticCollidersFollowTheirTransformsAndTheirParents) {
  GameObject& parked = object("Parked", {5, 0, 0});
  box(parked, {0.5f, 0.5f, 0.5f});
  parked.addComponent<Rigidbody>().isKinematic = true;
  GameObject& traffic = object("Traffic", {0, 0, 0});
  GameObject& sensor = zone("Sensor", {0, 0, 0});
  sensor.transform().setParent(&traffic.transform());
  probe(sensor, "sensor");
  steps(2);
  EXPECT_TRUE(journal->empty());
  // Only the parent is written. The sensor lands on Parked at x = 5, and the first of the two
  // steps notes both an enter and a stay.
  traffic.transform().translate({5, 0, 0});
  steps(2);
  EXPECT_THAT(*journal, ::testing::ElementsAre("sensor.enter:Parked", "sensor.stay:Parked",
                                               "sensor.stay:Parked"));
  journal->clear();
  // Local -5 under a parent at x = 5 is the world origin again, so the step notes the exit and no
  // further stay.
  sensor.transform().setLocalPosition({-5, 0, 0});
  steps(1);
  EXPECT_THAT(*journal, ::testing::ElementsAre("sensor.exit:Parked"));
}

TEST_F(Stepping, BodiesAndTheirCollidersFollowMovesMadeAnywhereUpTheirChains) {
  // A body on a carrier, with a sensor on a child of the body; a step that finds nothing moved
  // skips them, so each move below must still be seen at the next step.
  GameObject& carrier = object("Carrier", {0, 0, 0});
  GameObject& body = object("Body", {0, 0, 0}, &carrier.transform());
  box(body, Vector3::one());
  mover(body, {});
  GameObject& sensor = object("Sensor", {0, 0, 0}, &body.transform());
  box(sensor, {0.5f, 0.5f, 0.5f}, true);
  probe(zone("Gate", {5, 0, 0}), "gate");
  steps(3);
  EXPECT_TRUE(journal->empty());
  // Height of the first solid met by a vertical line at x, or -100 when there is none, a value no
  // box here reaches.
  auto top = [&](float x) {
    RaycastHit hit;
    return physics.lineCast({x, 5, 0}, {x, -5, 0}, hit) ? hit.point.y : -100.0f;
  };
  EXPECT_NEAR(top(0), 0.5f, 1e-3f);

  carrier.transform().translate({5, 0, 0});
  steps(1);
  EXPECT_NEAR(body.transform().position().x, 5, 1e-4f) << "the carrier's move carried the body";
  EXPECT_NEAR(top(5), 0.5f, 1e-3f);
  EXPECT_NEAR(top(0), -100, 1e-3f);
  // Sensor and Gate are both triggers, and the pair is still reported.
  EXPECT_EQ(countOf(*journal, "gate.enter:Sensor"), 1);
  EXPECT_EQ(countOf(*journal, "gate.enter:Body"), 1);

  journal->clear();
  sensor.transform().setLocalPosition({0, 0, 3});
  steps(1);
  EXPECT_EQ(countOf(*journal, "gate.exit:Sensor"), 1) << "the sensor moved on the body";
  EXPECT_EQ(countOf(*journal, "gate.stay:Body"), 1);

  // The body sits at the carrier's origin, so doubling the scale leaves it at x = 5 while its box
  // grows to span 4 to 6 with its top at 1. A line at 5.9 would miss the old box, which ended at
  // 5.5.
  carrier.transform().setLocalScale({2, 2, 2});
  steps(1);
  EXPECT_NEAR(top(5.9f), 1, 1e-3f) << "the carrier's scale grew the body's box";
  // More steps with nothing written: the scaled parent must not make the body drift as its pose is
  // written back.
  steps(3);
  EXPECT_NEAR(body.transform().position().x, 5, 1e-4f);
}

TEST_F(Stepping, StaticCollidersDeepInOneTreeFollowEachMoveAboveThem) {
  // Zones five levels down a shared tree, beside posts that stand still: a move anywhere above
  // a zone moves it, its siblings' moves move only them.
  GameObject& top = object("Levels", {0, 0, 0});
  Transform* parent = &top.transform();
  for (const char* name : {"Courses", "Level", "Piece"})
    parent = &object(name, {0, 0, 0}, parent).transform();
  Transform& piece = *parent;
  std::vector<GameObject*> zones;
  for (int i = 0; i < 3; ++i) {
    // Both positions are in world space, so each zone sits at local zero under its own holder and
    // moving one holder moves one zone. At 3 m apart the half-metre boxes never touch their
    // neighbours.
    GameObject& holder = object("Holder", {i * 3.0f, 0, 0}, &piece);
    GameObject& zoneObject =
        object("Zone" + std::to_string(i), {i * 3.0f, 0, 0}, &holder.transform());
    box(zoneObject, {0.5f, 0.5f, 0.5f}, true);
    probe(zoneObject, zoneObject.name);
    zones.push_back(&zoneObject);
    // Outside the tree and 5 m along z, so the later move of the top by 5 brings each zone onto
    // its own post.
    GameObject& post = object("Post" + std::to_string(i), {i * 3.0f, 0, 5});
    box(post, {0.5f, 0.5f, 0.5f});
    post.addComponent<Rigidbody>().isKinematic = true;
  }
  steps(2);
  EXPECT_TRUE(journal->empty());
  top.transform().translate({0, 0, 5});
  steps(1);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(countOf(*journal, "Zone" + std::to_string(i) + ".enter:Post" + std::to_string(i)), 1)
        << "zone " << i;
  journal->clear();
  Transform& post = *zones[1]->transform().parent();
  post.setLocalPosition({post.localPosition().x, 2, post.localPosition().z});
  steps(1);
  // The match is on order too: the exit is noted before the stays, and the two zones whose holders
  // were not written keep their contacts.
  EXPECT_THAT(*journal,
              ::testing::ElementsAre("Zone1.exit:Post1", "Zone0.stay:Post0", "Zone2.stay:Post2"));
}

TEST_F(Stepping, ChangesUpAChainMadeRightAfterAWriteBackReachBullet) {
  // A static post and a dynamic body three levels below the object changed, in a frame whose
  // step has just written the body's pose back: the next step must place both anew.
  struct Case {
    const char* change;
    std::function<void(Transform& top, Transform& middle, Transform& elsewhere)> apply;
  };
  const Case cases[] = {
      {"position",
       [](Transform& top, Transform&, Transform&) {
         Vector3 p = top.localPosition();
         p.x += 10;
         top.setLocalPosition(p);
       }},
      {"rotation",
       [](Transform& top, Transform&, Transform&) {
         top.setLocalRotation(Quaternion::euler({0, 90, 0}));
       }},
      {"scale",
       [](Transform& top, Transform&, Transform&) {
         top.setLocalScale({2, 2, 2});
       }},
      {"re-parent", [](Transform&, Transform& middle,
                       Transform& elsewhere) { middle.setParent(&elsewhere, false); }},
      {"world position below",
       [](Transform&, Transform& middle, Transform&) {
         middle.setPosition({-7, 1, 2});
       }},
  };
  // A new engine for each change, so no case starts from poses left by the one before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    Engine local;
    installPhysics(local);
    PhysicsWorld& world = *local.findSystem<PhysicsWorld>();
    GameObject& top = object("Top", {0, 0, 0});
    GameObject& middle = object("Middle", {0, 0, 0}, &top.transform());
    GameObject& holder = object("Holder", {0, 0, 0}, &middle.transform());
    GameObject& post = object("Post", {3, 0, 0}, &holder.transform());
    box(post, Vector3::one());
    GameObject& body = object("Body", {0, 0, 3}, &holder.transform());
    box(body, Vector3::one());
    mover(body, {});
    GameObject& elsewhere = object("Elsewhere", {20, 0, -4});
    steps(3);
    c.apply(top.transform(), middle.transform(), elsewhere.transform());
    // Read after the change and before the step, so it is the place the change gave the body. The
    // body has no velocity or gravity; if the step put back the pose from the last write-back, the
    // difference would show.
    const Vector3 bodyAt = body.transform().position();
    steps(1);
    EXPECT_NEAR((body.transform().position() - bodyAt).magnitude(), 0, 1e-4f)
        << "the written-back body kept the place the change gave it";
    for (GameObject* o : {&post, &body}) {
      // Looks where each transform now is. With the scale case the post moves from x = 3 to x = 6
      // and its half height becomes 1, so a collider left at its old place or size fails here.
      const Vector3 at = o->transform().position();
      const float halfHeight = 0.5f * o->transform().lossyScale().y;
      RaycastHit hit;
      ASSERT_TRUE(world.solidLineCast(at + Vector3{0, 50, 0}, at - Vector3{0, 50, 0}, hit))
          << o->name;
      EXPECT_EQ(&hit.collider->gameObject(), o);
      EXPECT_NEAR(hit.point.y, at.y + halfHeight, 1e-3f) << o->name;
    }
  }
}

TEST_F(Stepping, SettingATransformTeleportsADynamicBodyKeepingItsVelocity) {
  GameObject& thing = object("Thing", {0, 0, 0});
  box(thing, {0.5f, 0.5f, 0.5f});
  Rigidbody& body = mover(thing, {6, 0, 0});
  steps(10);
  EXPECT_NEAR(thing.transform().position().x, 1.0f, 1e-4f);
  // Ten steps at 6 m/s cover 1 m, so the body must go from -20 to -19. Its velocity must stay at
  // 6, with nothing added for the jump of about 21 m, and the pose before the last step is 0.1 m
  // behind.
  thing.transform().setPosition({-20, 3, 0});
  steps(10);
  EXPECT_NEAR(thing.transform().position().x, -19.0f, 1e-4f);
  EXPECT_NEAR(thing.transform().position().y, 3.0f, 1e-5f);
  EXPECT_NEAR(body.velocity().x, 6.0f, 1e-4f);
  EXPECT_NEAR(body.previousPosition().x, -19.1f, 1e-4f) << "the pose before the last step";
}

TEST_F(Stepping, SubstepCallbacksRunBeforeEachOfTheTwoSubsteps) {
  std::vector<float> substeps;
  int id = physics.addSubstepCallback([&](float seconds) { substeps.push_back(seconds); });
  steps(3);
  // Two calls for each of the three steps; the count must stay at 6 once the callback is removed.
  EXPECT_EQ(substeps.size(), 6u);
  for (float s : substeps) EXPECT_FLOAT_EQ(s, 1.0f / 120.0f);
  physics.removeSubstepCallback(id);
  steps(1);
  EXPECT_EQ(substeps.size(), 6u);
}

TEST_F(Stepping, StaysFollowTheFixedStepNotTheFrame) {
  probe(zone("Zone", {0, 0, 0}), "zone");
  GameObject& thing = object("Thing", {0, 0, 0});
  box(thing, {0.5f, 0.5f, 0.5f});
  mover(thing, {});
  // A frame of 1/30 s holds two fixed steps and so gives two stays. The two frames of 1/120 s
  // after it add up to one step, which runs in the second of them.
  engine.frame(1.0 / 30.0);
  EXPECT_EQ(countOf(*journal, "zone.stay:Thing"), 2);
  engine.frame(1.0 / 120.0);
  EXPECT_EQ(countOf(*journal, "zone.stay:Thing"), 2) << "half a step owed, none run";
  engine.frame(1.0 / 120.0);
  EXPECT_EQ(countOf(*journal, "zone.stay:Thing"), 3);
}

TEST_F(Stepping, SubstepCallbacksDriveABodyFromInsideEachSubstep) {
  GameObject& car = object("Car", {0, 0, 0});
  box(car, {1, 0.5f, 2});
  Rigidbody& body = mover(car, {});
  body.mass = 4;
  // 8 N along z as an impulse per substep: 2 m/s after one second.
  physics.addSubstepCallback([&](float seconds) {
    body.addForce({0, 0, 8 * seconds}, ForceMode::impulse);
  });
  steps(60);
  EXPECT_NEAR(body.velocity().z, 2.0f, 1e-4f);
  EXPECT_NEAR(car.transform().position().z, 1.0f, 0.02f);
}

TEST_F(Stepping, DrawCallbacksRunOnceAFrameHoweverManyStepsItTakes) {
  int calls = 0;
  const int id = physics.addDrawCallback([&] { ++calls; });
  engine.frame(1.0 / 20.0);
  EXPECT_EQ(calls, 1) << "three steps, one frame";
  // A quarter of a step: nothing is simulated, yet the draw callback still runs.
  engine.frame(1.0 / 240.0);
  EXPECT_EQ(calls, 2) << "and frames without a step";
  physics.removeDrawCallback(id);
  steps(1);
  EXPECT_EQ(calls, 2);
}

TEST_F(Stepping, InstallingLateTakesInObjectsThatAlreadyExist) {
  // The fixture installed physics on its own engine only, so this one has none while the scene is
  // built.
  Engine local;
  GameObject& zoneObject = zone("Zone", {0, 0, 0});
  GameObject& thing = object("Thing", {0, 0, 0});
  box(thing, {0.5f, 0.5f, 0.5f});
  mover(thing, {});
  probe(zoneObject, "zone");
  PhysicsWorld& late = installPhysics(local);
  // A second call must hand back the same world; the counts below would also show objects taken in
  // twice.
  EXPECT_EQ(&installPhysics(local), &late) << "once per engine";
  steps(1);
  EXPECT_EQ(late.colliderCount(), 2u);
  EXPECT_EQ(late.bodyCount(), 1u);
  EXPECT_EQ(countOf(*journal, "zone.enter:Thing"), 1);
}

}  // namespace
}  // namespace curbside::testing
