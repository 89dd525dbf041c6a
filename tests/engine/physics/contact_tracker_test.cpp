// Trigger enter, stay and exit, collision enter, and what hooks may do to the pairs they are about.
#include "engine/physics/contact_tracker.h"

#include <gmock/gmock.h>

#include <functional>

#include "engine/core/log.h"
#include "physics_fixture.h"

namespace curbside::testing {
namespace {

using ::testing::ElementsAre;

class Contacts : public PhysicsFixture {};

// The mover's centre runs along x at constant speed through a 1 m trigger box at the origin; it
// overlaps while |x| <= reach. The start is chosen so no step ends exactly on a boundary.
TEST_F(Contacts, PassThroughSendsOneEnterAStayOnEveryStepOfTheOverlapAndOneExit) {
  enum class Shape { box, sphere, capsule };
  struct Case {
    Shape shape;
    float speed, start, reach;
  };
  for (Case c : {Case{Shape::box, 2.0f, -2.0f, 0.75f}, Case{Shape::sphere, 1.0f, -1.005f, 0.75f},
                 Case{Shape::capsule, 3.0f, -2.01f, 1.0f}}) {
    Engine local;
    installPhysics(local);
    journal->clear();
    probe(zone("Zone", {0, 0, 0}), "zone");
    GameObject& thing = object("Thing", {c.start, 0, 0});
    switch (c.shape) {
      case Shape::box:
        box(thing, {0.5f, 0.5f, 0.5f});
        break;
      case Shape::sphere:
        thing.addComponent<SphereCollider>().radius = 0.25f;
        break;
      case Shape::capsule: {
        auto& capsule = thing.addComponent<CapsuleCollider>();
        capsule.radius = 0.25f;
        capsule.height = 1.0f;
        capsule.direction = CapsuleDirection::x;
        break;
      }
    }
    mover(thing, {c.speed, 0, 0});

    // Steps whose end pose overlaps; the start keeps every boundary between two steps.
    int expectedStays = 0, firstStep = 0, lastStep = 0;
    const int total = static_cast<int>(-2 * c.start / c.speed * 60) + 30;
    for (int step = 1; step <= total; ++step) {
      if (std::fabs(c.start + c.speed * step / 60.0f) > c.reach) continue;
      ++expectedStays;
      lastStep = step;
      if (!firstStep) firstStep = step;
    }
    for (int step = 1; step <= total; ++step) {
      const std::size_t before = journal->size();
      steps(1);
      if (step == firstStep) {
        EXPECT_THAT(Journal(journal->begin() + before, journal->end()),
                    ElementsAre("zone.enter:Thing", "zone.stay:Thing"));
      }
      if (step == lastStep + 1) {
        EXPECT_THAT(Journal(journal->begin() + before, journal->end()),
                    ElementsAre("zone.exit:Thing"));
      }
    }
    EXPECT_EQ(countOf(*journal, "zone.enter:Thing"), 1);
    EXPECT_EQ(countOf(*journal, "zone.stay:Thing"), expectedStays) << "shape " << int(c.shape);
    EXPECT_EQ(countOf(*journal, "zone.exit:Thing"), 1);
  }
}

TEST_F(Contacts, OverlapMeansTheShapesOverlapNotTheirBounds) {
  // A ball by the corner of a trigger box, and by the corner of one turned 45 degrees.
  struct Case {
    Vector3 ball;
    float zoneYaw;
    bool inside;
  };
  for (Case c : {Case{{0.9f, 0.9f, 0}, 0, false}, Case{{0.8f, 0.8f, 0}, 0, true},
                 Case{{0.6f, 0, 0.6f}, 45, false}, Case{{0.45f, 0, 0.45f}, 45, true}}) {
    Engine local;
    installPhysics(local);
    journal->clear();
    GameObject& zoneObject = zone("Zone", {0, 0, 0});
    zoneObject.transform().setEulerAngles({0, c.zoneYaw, 0});
    GameObject& ball = object("Ball", c.ball);
    ball.addComponent<SphereCollider>().radius = c.zoneYaw == 0 ? 0.5f : 0.2f;
    mover(ball, {});
    probe(zoneObject, "zone");
    steps(2);
    EXPECT_EQ(countOf(*journal, "zone.stay:Ball"), c.inside ? 2 : 0)
        << c.ball.x << "," << c.ball.y << "," << c.ball.z << " yaw " << c.zoneYaw;
  }
}

TEST_F(Contacts, HooksReachBothObjectsAndTheBodyOfAChildColliderOnce) {
  GameObject& car = object("Car", {0, 0, -3});
  car.tag = "Player";
  mover(car, {0, 0, 3});
  box(car, {0.5f, 0.5f, 0.5f});
  GameObject& bumper = object("Bumper", {0, 0, -2.5f}, &car.transform());
  box(bumper, {0.5f, 0.2f, 0.2f});
  probe(car, "car");
  probe(bumper, "bumper");
  GameObject& zoneObject = zone("Zone", {0, 0, 0});
  zoneObject.tag = "Finish";
  std::vector<std::string> tagsSeen;
  probe(zoneObject, "zone").action = [&](const std::string& hook, Collider& other) {
    if (hook == "enter") tagsSeen.push_back(other.tag() + "/" + other.attachedRigidbody()->tag());
  };
  steps(60);
  // The bumper reaches the zone first; the car's own box later, as a second pair.
  EXPECT_EQ(countOf(*journal, "bumper.enter:Zone"), 1);
  EXPECT_EQ(countOf(*journal, "car.enter:Zone"), 2)
      << "once for the bumper's pair, once for its own";
  EXPECT_EQ(countOf(*journal, "zone.enter:Bumper"), 1);
  EXPECT_EQ(countOf(*journal, "zone.enter:Car"), 1);
  ASSERT_FALSE(journal->empty());
  EXPECT_THAT(std::vector<std::string>(journal->begin(), journal->begin() + 3),
              ElementsAre("bumper.enter:Zone", "car.enter:Zone", "zone.enter:Bumper"));
  EXPECT_THAT(tagsSeen, ElementsAre("Untagged/Player", "Player/Player"))
      << "a child collider has its own object's tag; its body carries the vehicle's";
  ASSERT_NE(bumper.getComponent<BoxCollider>()->attachedRigidbody(), nullptr);
  EXPECT_EQ(bumper.getComponent<BoxCollider>()->attachedRigidbody(), car.getComponent<Rigidbody>());
}

TEST_F(Contacts, TwoBoxesOverlapOnlyWhereNoAxisSeparatesThem) {
  // A 1 m box body by a 1 m trigger box at the origin, each case near the limit of one kind of
  // separating axis: the zone's faces, the body's faces (turned 45 degrees), and crossed edges
  // (the body turned about two axes), where the bounds overlap but the boxes do not.
  const Quaternion crossed =
      Quaternion::angleAxis(45, Vector3::forward()) * Quaternion::angleAxis(45, Vector3::right());
  auto edgeAt = [](float c) { return Vector3{-0.70711f * c, 0.70711f * c, 0}; };
  struct Case {
    Vector3 at;
    Quaternion turn;
    bool child;  // the box on a child and the mass off its centre, so the shape is a compound
    bool inside;
  };
  for (Case c :
       {Case{{0.95f, 0, 0}, Quaternion::identity(), false, true},
        Case{{1.05f, 0, 0}, Quaternion::identity(), false, false},
        Case{{1.05f, 0, 0}, Quaternion::identity(), true, false},
        Case{{0.8f, 0, 0.8f}, Quaternion::euler(0, 45, 0), false, true},
        Case{{1.0f, 0, 1.0f}, Quaternion::euler(0, 45, 0), false, false},
        Case{{1.0f, 0, 1.0f}, Quaternion::euler(0, 45, 0), true, false},
        Case{edgeAt(1.35f), crossed, false, true}, Case{edgeAt(1.35f), crossed, true, true},
        Case{edgeAt(1.5f), crossed, false, false}}) {
    Engine local;
    installPhysics(local);
    journal->clear();
    GameObject& zoneObject = zone("Zone", {0, 0, 0});
    GameObject& body = object("Body", c.at);
    body.transform().setRotation(c.turn);
    GameObject& part = c.child ? object("Part", c.at, &body.transform()) : body;
    box(part, Vector3::one());
    Rigidbody& rigidbody = mover(body, {});
    if (c.child) rigidbody.centerOfMass = {0, -0.1f, 0};
    probe(zoneObject, "zone");
    steps(2);
    EXPECT_EQ(countOf(*journal, std::string("zone.stay:") + part.name), c.inside ? 2 : 0)
        << c.at.x << "," << c.at.y << "," << c.at.z << (c.child ? " on a child" : "");
  }
}

TEST_F(Contacts, ATriggerABodyCarriesMeetsStaticWallsAndZones) {
  // The car runs along x; its sensor, a trigger on a child, runs beside it at z = 1 and meets
  // only what stands in its own lane. The car's box is never paired with its own sensor.
  GameObject& car = object("Car", {0, 0, 0});
  box(car, {0.5f, 0.5f, 0.5f});
  mover(car, {4, 0, 0});
  box(object("Sensor", {0, 0, 1}, &car.transform()), {0.5f, 0.5f, 0.5f}, true);
  probe(car, "car");
  GameObject& wall = object("Wall", {3, 0, 1});
  box(wall, {0.5f, 0.5f, 0.5f});
  probe(wall, "wall");
  zone("Lane", {5, 0, 1}, {0.5f, 0.5f, 0.5f});
  probe(zone("Gate", {6, 0, 0}), "gate");
  steps(120);
  std::sort(journal->begin(), journal->end());
  journal->erase(std::unique(journal->begin(), journal->end()), journal->end());
  EXPECT_THAT(*journal,
              ElementsAre("car.enter:Gate", "car.enter:Lane", "car.enter:Wall", "car.exit:Gate",
                          "car.exit:Lane", "car.exit:Wall", "car.stay:Gate", "car.stay:Lane",
                          "car.stay:Wall", "gate.enter:Car", "gate.exit:Car", "gate.stay:Car",
                          "wall.enter:Sensor", "wall.exit:Sensor", "wall.stay:Sensor"));
  EXPECT_EQ(countOf(*journal, "car.enter:Wall"), 1);
}

TEST_F(Contacts, LeavingTheSimulationInsideATriggerSendsExit) {
  // Each way out ends the overlap; a component on an inactive or destroyed object hears nothing.
  enum class Way { deactivateThing, disableCollider, deactivateZone, destroyThing, removeBody };
  struct Case {
    Way way;
    bool atOnce;
    std::vector<std::string> exits;
  };
  for (const Case& c : {Case{Way::deactivateThing, true, {"zone.exit:Thing"}},
                        Case{Way::disableCollider, true, {"zone.exit:Thing", "thing.exit:Zone"}},
                        Case{Way::deactivateZone, true, {"thing.exit:Zone"}},
                        Case{Way::destroyThing, false, {"zone.exit:Thing"}},
                        Case{Way::removeBody, false, {"zone.exit:Thing", "thing.exit:Zone"}}}) {
    Engine local;
    installPhysics(local);
    journal->clear();
    GameObject& zoneObject = zone("Zone", {0, 0, 0});
    GameObject& thing = object("Thing", {0, 0, 0});
    box(thing, {0.5f, 0.5f, 0.5f});
    mover(thing, {});
    probe(zoneObject, "zone");
    probe(thing, "thing");
    steps(3);
    ASSERT_EQ(countOf(*journal, "zone.stay:Thing"), 3);
    journal->clear();
    switch (c.way) {
      case Way::deactivateThing:
        thing.setActive(false);
        break;
      case Way::disableCollider:
        thing.getComponent<BoxCollider>()->setEnabled(false);
        break;
      case Way::deactivateZone:
        zoneObject.setActive(false);
        break;
      case Way::destroyThing:
        local.world().destroy(thing);
        break;
      case Way::removeBody:
        local.world().destroy(*thing.getComponent<Rigidbody>());
        break;
    }
    if (c.atOnce) {
      EXPECT_EQ(*journal, c.exits) << "sent from inside the call, way " << int(c.way);
    }
    // A destroyed body leaves at the next step; its collider turns static and, touching only
    // a static trigger, no longer overlaps anything that counts.
    steps(3);
    EXPECT_EQ(*journal, c.exits) << "way " << int(c.way);
  }
}

TEST_F(Contacts, HooksMayDestroyOrDeactivateEitherSideMidDispatch) {
  // Zone and Second overlap Thing from the first step; Zone's hook acts on the pair it is told
  // about. Pairs are dispatched in the order their colliders were made.
  enum class Act { destroyOther, destroySelf, deactivateOther, destroyBothFromStay };
  struct Case {
    Act act;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {Act::destroyOther, {"zone.enter:Thing", "zone.exit:Thing"}},
      {Act::destroySelf,
       {"zone.enter:Thing", "thing.enter:Zone", "second.enter:Thing", "thing.enter:Second",
        "second.stay:Thing", "thing.stay:Second", "thing.exit:Zone", "second.stay:Thing",
        "thing.stay:Second"}},
      {Act::deactivateOther, {"zone.enter:Thing", "zone.exit:Thing"}},
      {Act::destroyBothFromStay,
       {"zone.enter:Thing", "thing.enter:Zone", "second.enter:Thing", "thing.enter:Second",
        "zone.stay:Thing", "second.exit:Thing"}},
  };
  for (const Case& c : cases) {
    Engine local;
    PhysicsWorld& world = installPhysics(local);
    journal->clear();
    GameObject& zoneObject = zone("Zone", {0, 0, 0});
    GameObject& second = zone("Second", {0, 0, 0});
    GameObject& thing = object("Thing", {0, 0, 0});
    box(thing, {0.5f, 0.5f, 0.5f});
    mover(thing, {});
    probe(thing, "thing");
    probe(second, "second");
    probe(zoneObject, "zone").action = [&, act = c.act](const std::string& hook, Collider& other) {
      World& objects = local.world();
      if (act == Act::destroyOther && hook == "enter") objects.destroy(other.gameObject());
      if (act == Act::destroySelf && hook == "enter") objects.destroy(zoneObject);
      if (act == Act::deactivateOther && hook == "enter") other.gameObject().setActive(false);
      if (act == Act::destroyBothFromStay && hook == "stay") {
        objects.destroy(other.gameObject());
        objects.destroy(zoneObject);
      }
    };
    steps(2);
    EXPECT_EQ(*journal, c.expected) << "act " << int(c.act);
    EXPECT_EQ(world.colliderCount(), c.act == Act::destroyBothFromStay ? 1u : 2u);
  }
}

TEST_F(Contacts, ThrowingHookIsLoggedAndDispatchGoesOn) {
  LogCapture capture;
  GameObject& zoneObject = zone("Zone", {0, 0, 0});
  GameObject& thing = object("Thing", {0, 0, 0});
  box(thing, {0.5f, 0.5f, 0.5f});
  mover(thing, {});
  probe(zoneObject, "zone").action = [](const std::string&, Collider&) {
    throw std::runtime_error("boom");
  };
  probe(thing, "thing");
  steps(2);
  EXPECT_EQ(countOf(*journal, "thing.stay:Zone"), 2);
  EXPECT_EQ(capture.countContaining("error in Zone ("), 3) << "enter and two stays, with the path";
  EXPECT_EQ(capture.countContaining("onTriggerStay: boom"), 2);
}

TEST_F(Contacts, CollisionEnterFiresOnceForEachNewTouchingPair) {
  // A box dropped on the ground lands once and rests; kinematic or static pairs never collide.
  struct Case {
    bool kinematic;
    int expected;
  };
  for (Case c : {Case{false, 1}, Case{true, 0}}) {
    Engine local;
    installPhysics(local);
    journal->clear();
    GameObject& ground = object("Ground", {0, -0.5f, 0});
    box(ground, {10, 1, 10});
    GameObject& crate = object("Crate", {0, 1, 0});
    box(crate, {0.5f, 0.5f, 0.5f});
    auto& body = crate.addComponent<Rigidbody>();
    body.isKinematic = c.kinematic;
    if (c.kinematic) crate.transform().setPosition({0, 0.2f, 0});  // already sunk into the ground
    probe(ground, "ground");
    probe(crate, "crate");
    steps(180);
    EXPECT_EQ(countOf(*journal, "ground.collision:Crate"), c.expected);
    EXPECT_EQ(countOf(*journal, "crate.collision:Ground"), c.expected);
    if (!c.kinematic) {
      EXPECT_NEAR(crate.transform().position().y, 0.25f, 0.02f) << "at rest";
    }
  }
}

// Records each contact's push and normal.
class ImpactProbe : public Behaviour {
 public:
  std::vector<CollisionContact> contacts;
  void onCollisionContact(const CollisionContact& contact) override { contacts.push_back(contact); }
};

TEST_F(Contacts, ACollisionCarriesAPushThatGrowsWithTheBlow) {
  // A 100 kg crate slides into a wall at walking pace and at speed; momentum it loses is the
  // push, so the faster knock pushes harder, and the normal points from the wall to the crate.
  float pushes[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    const float speed = i == 0 ? 2.0f : 12.0f;
    Engine local;
    installPhysics(local);
    GameObject& wall = object("Wall", {0, 0, 3});
    box(wall, {4, 4, 1});
    GameObject& crate = object("Crate", {0, 0, 0});
    box(crate, {1, 1, 1});
    mover(crate, {0, 0, speed}).mass = 100;
    auto& seen = crate.addComponent<ImpactProbe>();
    auto& wallSeen = wall.addComponent<ImpactProbe>();
    steps(120);
    ASSERT_EQ(seen.contacts.size(), 1u) << "speed " << speed;
    ASSERT_EQ(wallSeen.contacts.size(), 1u);
    const CollisionContact& hit = seen.contacts[0];
    EXPECT_EQ(hit.other, wall.getComponent<BoxCollider>());
    EXPECT_LT(hit.normal.z, -0.9f) << "from the wall towards the crate";
    EXPECT_GT(wallSeen.contacts[0].normal.z, 0.9f);
    EXPECT_NEAR(hit.point.z, 2.5f, 0.1f);
    EXPECT_GT(hit.impulse, 0.5f * 100 * speed) << "most of its momentum, at least";
    pushes[i] = hit.impulse;
  }
  EXPECT_GT(pushes[1], 3 * pushes[0]);
}

TEST_F(Contacts, KinematicAndSleepingBodiesStayInside) {
  // A body frozen in a zone (made kinematic by a hook) or asleep on the ground still stays.
  GameObject& ground = object("Ground", {0, -0.5f, 0});
  box(ground, {10, 1, 10});
  zone("Zone", {0, 0.5f, 0}, {4, 1, 4});
  zone("Finish", {3, 0.5f, 0}, {1, 1, 1});
  GameObject& sleeper = object("Sleeper", {0, 0.3f, 0});
  box(sleeper, {0.5f, 0.5f, 0.5f});
  sleeper.addComponent<Rigidbody>();
  GameObject& car = object("Car", {5, 0.5f, 0});
  box(car, {0.5f, 0.5f, 0.5f});
  Rigidbody& carBody = mover(car, {-3, 0, 0});
  probe(car, "car").action = [&](const std::string& hook, Collider& other) {
    if (hook == "enter" && other.gameObject().name == "Finish") carBody.isKinematic = true;
  };
  probe(sleeper, "sleeper");
  steps(400);
  EXPECT_TRUE(sleeper.getComponent<Rigidbody>()->isSleeping());
  EXPECT_EQ(countOf(*journal, "car.enter:Finish"), 1);
  const float frozenAt = car.transform().position().x;
  EXPECT_NEAR(frozenAt, 3.75f, 0.1f) << "stopped right after touching the finish";
  journal->clear();
  steps(10);
  EXPECT_EQ(countOf(*journal, "sleeper.stay:Zone"), 10);
  EXPECT_EQ(countOf(*journal, "car.stay:Finish"), 10);
  EXPECT_EQ(car.transform().position().x, frozenAt);
  EXPECT_EQ(carBody.velocity(), Vector3::zero());
}

// A body at rest sleeps among the triggers too, keeping the pairs it was in; whatever changes
// around it or to it is still seen at the next step.
TEST_F(Contacts, ASleepingBodyMeetsTriggersMadeMovedOrResizedAroundItAndLeavesWhenMoved) {
  struct Case {
    const char* name;
    std::function<void(GameObject& sleeper, GameObject& zone, GameObject& far)> change;
    const char* expected;  // the one hook the sleeper gets, or null for none
  };
  const Case cases[] = {
      {"zone made around it",
       [this](GameObject&, GameObject&, GameObject&) {
         zone("New", {0, 0.5f, 0}, {2, 1, 2});
       },
       "sleeper.enter:New"},
      {"zone made away from it",
       [this](GameObject&, GameObject&, GameObject&) {
         zone("New", {4, 0.5f, 0}, {2, 1, 2});
       },
       nullptr},
      {"zone moved onto it",
       [](GameObject&, GameObject&, GameObject& far) {
         far.transform().setPosition({0, 0.5f, 0});
       },
       "sleeper.enter:Far"},
      {"zone moved off it",
       [](GameObject&, GameObject& zone, GameObject&) {
         zone.transform().setPosition({6, 0.5f, 0});
       },
       "sleeper.exit:Zone"},
      {"zone shrunk away from it",
       [](GameObject&, GameObject& zone, GameObject&) {
         zone.getComponent<BoxCollider>()->center = {3, 0, 0};
         zone.getComponent<BoxCollider>()->size = {0.5f, 1, 0.5f};
       },
       "sleeper.exit:Zone"},
      {"body moved out by game code",
       [](GameObject& sleeper, GameObject&, GameObject&) {
         sleeper.transform().setPosition({-6, 0.3f, 0});
       },
       "sleeper.exit:Zone"},
      {"its collider moved off the zone",
       [](GameObject& sleeper, GameObject&, GameObject&) {
         sleeper.getComponent<BoxCollider>()->center = {0, 0, 5};
       },
       "sleeper.exit:Zone"},
      {"its child moved into the far zone",
       [](GameObject& sleeper, GameObject&, GameObject&) {
         sleeper.transform().find("Tip")->setLocalPosition({6, 0.25f, 0});
       },
       "sleeper.enter:Far"},
      {"body put to sleep again where it is",
       [](GameObject& sleeper, GameObject&, GameObject&) {
         sleeper.getComponent<Rigidbody>()->sleep();
       },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine caseEngine;
    installPhysics(caseEngine);
    journal->clear();
    GameObject& ground = object("Ground", {0, -0.5f, 0});
    box(ground, {20, 1, 20});
    GameObject& inside = zone("Zone", {0, 0.5f, 0}, {2, 1, 2});
    GameObject& far = zone("Far", {6, 0.5f, 0}, {2, 1, 2});
    GameObject& sleeper = object("Sleeper", {0, 0.25f, 0});
    box(sleeper, {0.5f, 0.5f, 0.5f});
    // A part of its shape between the zones, touching neither.
    box(object("Tip", {0, 0.5f, 3}, &sleeper.transform()), {0.2f, 0.2f, 0.2f});
    sleeper.addComponent<Rigidbody>();
    probe(sleeper, "sleeper");
    steps(300);
    ASSERT_TRUE(sleeper.getComponent<Rigidbody>()->isSleeping());
    ASSERT_EQ(countOf(*journal, "sleeper.enter:Zone"), 1);
    ASSERT_EQ(countOf(*journal, "sleeper.collision:Ground"), 1);
    journal->clear();
    c.change(sleeper, inside, far);
    steps(3);
    std::vector<std::string> changes;
    for (const std::string& entry : *journal) {
      if (entry.find(".stay:") == std::string::npos) changes.push_back(entry);
    }
    if (c.expected) {
      EXPECT_THAT(changes, ElementsAre(c.expected));
    } else {
      EXPECT_THAT(changes, ElementsAre());
    }
    // Stays go on for every pair it is still in, asleep or not.
    const bool stillInZone =
        c.expected == nullptr || std::string(c.expected).find("enter") != std::string::npos;
    EXPECT_EQ(countOf(*journal, "sleeper.stay:Zone"), stillInZone ? 3 : 0);
  }
}

// A zone that gives its old bounds back finds the sleeper again: the pass reads each object's
// own bounds, which must follow every change, not only the ones that moved the tree's leaf.
TEST_F(Contacts, AZoneShrunkOffASleeperAndGrownBackMeetsItAgain) {
  GameObject& ground = object("Ground", {0, -0.5f, 0});
  box(ground, {20, 1, 20});
  GameObject& inside = zone("Zone", {0, 0.5f, 0}, {2, 1, 2});
  GameObject& sleeper = object("Sleeper", {0.75f, 0.25f, 0});
  box(sleeper, {0.5f, 0.5f, 0.5f});
  sleeper.addComponent<Rigidbody>();
  probe(sleeper, "sleeper");
  steps(300);
  ASSERT_TRUE(sleeper.getComponent<Rigidbody>()->isSleeping());
  auto& shape = *inside.getComponent<BoxCollider>();
  const std::vector<Vector3> sizes = {{0.5f, 1, 0.5f}, {2, 1, 2}, {0.5f, 1, 0.5f}, {2, 1, 2}};
  for (const Vector3& size : sizes) {
    journal->clear();
    shape.size = size;
    steps(2);
    const bool in = size.x > 1;
    EXPECT_EQ(countOf(*journal, "sleeper.enter:Zone"), in ? 1 : 0) << size.x;
    EXPECT_EQ(countOf(*journal, "sleeper.exit:Zone"), in ? 0 : 1) << size.x;
    EXPECT_EQ(countOf(*journal, "sleeper.stay:Zone"), in ? 2 : 0) << size.x;
  }
}

// Resting on the ground is one touching pair from landing to leaving: falling asleep and waking
// up again on the spot touch nothing new.
TEST_F(Contacts, ABodyWakingWhereItRestsSendsNoSecondCollisionEnter) {
  GameObject& ground = object("Ground", {0, -0.5f, 0});
  box(ground, {20, 1, 20});
  GameObject& crate = object("Crate", {0, 1, 0});
  box(crate, {0.5f, 0.5f, 0.5f});
  Rigidbody& body = crate.addComponent<Rigidbody>();
  probe(crate, "crate");
  steps(300);
  ASSERT_TRUE(body.isSleeping());
  body.wakeUp();
  steps(5);
  EXPECT_EQ(countOf(*journal, "crate.collision:Ground"), 1);
  crate.transform().setPosition({0, 1, 0});
  steps(120);
  EXPECT_EQ(countOf(*journal, "crate.collision:Ground"), 2) << "a new landing is a new pair";
}

}  // namespace
}  // namespace curbside::testing
