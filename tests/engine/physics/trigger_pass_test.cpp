// The trigger pass: what it keeps from one step to the next about which objects lie near each
// other, and how it tests a body made of parts of different shapes.
#include <gmock/gmock.h>

#include "physics_fixture.h"

namespace curbside::testing {
namespace {

class TriggerPass : public PhysicsFixture {};

// A slow body stays inside the padded bounds it was last filed under, so it does not look its
// neighbours up again; zones made and removed beside it must still count from the next step.
TEST_F(TriggerPass, AZoneMadeOrRemovedWhereASlowBodyMovesCountsFromTheNextStep) {
  GameObject& thing = object("Thing", {0, 0, 0});
  box(thing, {0.5f, 0.5f, 0.5f});
  mover(thing, {0.3f, 0, 0});
  probe(thing, "thing");
  steps(5);
  GameObject* first = &zone("Zone", thing.transform().position());
  probe(*first, "zone");
  steps(10);
  EXPECT_EQ(countOf(*journal, "zone.enter:Thing"), 1);
  EXPECT_EQ(countOf(*journal, "zone.stay:Thing"), 10) << "the zone sleeps after its first step";
  EXPECT_EQ(countOf(*journal, "zone.exit:Thing"), 0);
  EXPECT_EQ(countOf(*journal, "thing.stay:Zone"), 10);

  // Removed, then another in its place, more than once: each is met on its own.
  for (int round = 0; round < 3; ++round) {
    journal->clear();
    engine.world().destroy(*first);
    steps(1);
    EXPECT_THAT(*journal, ::testing::ElementsAre("thing.exit:Zone")) << "round " << round;
    journal->clear();
    first = &zone("Zone", thing.transform().position());
    probe(*first, "zone");
    steps(3);
    EXPECT_EQ(countOf(*journal, "zone.enter:Thing"), 1) << "round " << round;
    EXPECT_EQ(countOf(*journal, "zone.stay:Thing"), 3) << "round " << round;
  }
}

// A body of a box and a ball drives through a zone: each part meets it on its own, the ball
// (tested by Bullet's own algorithm) first, and leaves it first.
TEST_F(TriggerPass, EachPartOfABodyOfMixedShapesMeetsAZoneOnItsOwn) {
  GameObject& car = object("Car", {0, 0, 0});
  box(car, {0.5f, 0.5f, 0.5f});
  mover(car, {1, 0, 0});
  GameObject& ball = object("Ball", {1, 0, 0}, &car.transform());
  ball.addComponent<SphereCollider>().radius = 0.25f;
  probe(zone("Zone", {2, 0, 0}), "zone");
  // The ball's part overlaps while the car is within 0.25..1.75, the box's within 1.25..2.75.
  steps(30);
  EXPECT_EQ(countOf(*journal, "zone.enter:Ball"), 1);
  EXPECT_EQ(countOf(*journal, "zone.enter:Car"), 0);
  steps(60);
  EXPECT_EQ(countOf(*journal, "zone.enter:Car"), 1);
  EXPECT_EQ(countOf(*journal, "zone.exit:Ball"), 0);
  steps(30);
  EXPECT_EQ(countOf(*journal, "zone.exit:Ball"), 1);
  EXPECT_EQ(countOf(*journal, "zone.exit:Car"), 0);
  steps(60);
  EXPECT_EQ(countOf(*journal, "zone.exit:Car"), 1);
  EXPECT_EQ(countOf(*journal, "zone.enter:Ball"), 1);
  EXPECT_EQ(countOf(*journal, "zone.enter:Car"), 1);
}

}  // namespace
}  // namespace curbside::testing
