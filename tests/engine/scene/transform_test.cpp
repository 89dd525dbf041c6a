// Transform hierarchy and pose conventions.
#include <gtest/gtest.h>

#include "engine/scene/engine.h"

namespace curbside {
namespace {

void expectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << a << " vs " << b;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << a << " vs " << b;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << a << " vs " << b;
}

TEST(Transform, RotateTurnsInOwnAxesAndNegativeYawIsAnticlockwiseFromAbove) {
  Engine engine;
  Transform& t = GameObject::create("Car").transform();
  t.rotate({0, -90, 0});
  expectNear(t.forward(), Vector3::left());
  // In own axes a pitch after a yaw tips the nose along the new forward; in world axes the
  // same turn is about the world x axis.
  Transform& own = GameObject::create("Own").transform();
  own.rotate({0, 90, 0});
  own.rotate({90, 0, 0});
  expectNear(own.forward(), Vector3::down());
  Transform& world = GameObject::create("World").transform();
  world.rotate({0, 90, 0});
  world.rotate({0, 0, 90}, Space::world);
  expectNear(world.forward(), Vector3::up());
}

TEST(Transform, WorldPoseComposesThroughParentsAndSetParentKeepsIt) {
  Engine engine;
  Transform& parent = GameObject::create("Parent").transform();
  parent.setLocalPosition({10, 0, 0});
  parent.setLocalRotation(Quaternion::euler(0, 90, 0));
  parent.setLocalScale({2, 2, 2});
  Transform& child = GameObject::create("Child", &parent).transform();
  child.setLocalPosition({0, 0, 1});
  expectNear(child.position(), {12, 0, 0});
  child.translate({0, 0, 1});  // own forward is world +x, one local unit is two world units
  expectNear(child.position(), {13, 0, 0});
  child.setParent(nullptr);
  expectNear(child.position(), {13, 0, 0});
  expectNear(child.forward(), Vector3::right());
  child.setParent(&parent, false);
  expectNear(child.position(), parent.transformPoint(child.localPosition()));
}

TEST(Transform, FindByPathSiblingIndexAndPaths) {
  Engine engine;
  GameObject& canvas = GameObject::create("Canvas");
  GameObject& pause = GameObject::create("Pause", &canvas.transform());
  GameObject& resume = GameObject::create("Resume", &pause.transform());
  GameObject& quit = GameObject::create("Quit", &pause.transform());
  EXPECT_EQ(canvas.transform().find("Pause/Quit"), &quit.transform());
  EXPECT_EQ(canvas.transform().find("Pause/Missing"), nullptr);
  EXPECT_EQ(quit.transform().siblingIndex(), 1);
  quit.transform().setAsFirstSibling();
  EXPECT_EQ(resume.transform().siblingIndex(), 1);
  EXPECT_EQ(resume.path(), "Canvas/Pause/Resume");
  EXPECT_EQ(engine.world().find("Canvas/Pause/Resume"), &resume);
  EXPECT_EQ(engine.world().find("Resume"), &resume);
  pause.setActive(false);
  EXPECT_EQ(engine.world().find("Resume"), nullptr) << "finds skip inactive objects";
  EXPECT_THROW(canvas.transform().setParent(&resume.transform()), EngineError);
}

// The tag lookup is remembered between changes of the tree; every kind of change is seen.
TEST(Transform, TagLookupFollowsEveryChangeOfTheTree) {
  Engine engine;
  World& world = engine.world();
  GameObject& holder = GameObject::create("Holder");
  GameObject& second = GameObject::create("Second", &holder.transform());
  second.tag = "Player";
  GameObject& first = GameObject::create("First", &holder.transform());
  first.tag = "Player";
  EXPECT_EQ(world.findWithTag("Player"), &second);
  EXPECT_EQ(world.findWithTag("Player"), &second);  // remembered
  EXPECT_EQ(world.findWithTag("Goal"), nullptr);
  first.transform().setAsFirstSibling();
  EXPECT_EQ(world.findWithTag("Player"), &first);
  first.setActive(false);
  EXPECT_EQ(world.findWithTag("Player"), &second);
  first.setActive(true);
  first.transform().setParent(nullptr);  // a root after Holder, so walked after Second
  EXPECT_EQ(world.findWithTag("Player"), &second);
  world.destroy(second);
  EXPECT_EQ(world.findWithTag("Player"), &first);
  engine.frame(1.0 / 60);
  GameObject& late = GameObject::create("Late", &holder.transform());
  late.tag = "Goal";  // as a scene file or a copy sets it, before any lookup
  EXPECT_EQ(world.findWithTag("Goal"), &late);
  world.destroy(holder);
  EXPECT_EQ(world.findWithTag("Goal"), nullptr);
  EXPECT_EQ(world.findWithTag("Player"), &first);
}

}  // namespace
}  // namespace curbside
