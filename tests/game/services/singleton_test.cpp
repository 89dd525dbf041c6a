// Singleton<T>: find or create, duplicates, loss of the object, and quitting.
#include "game/services/singleton.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/scene/engine.h"

namespace curbside {
namespace {

// Checks how a Singleton class finds, makes, replaces and loses its one instance, using two small
// classes. RadioManager keeps the standard behaviour and registers when its component is added,
// while FeedLike overrides awake and is found only by a search. The instance and the quitting flag
// are static, so the fixture resets them around each test. Removing an object is queued, so tests
// run a frame before they count objects.
class RadioManager : public Singleton<RadioManager> {};

// Replaces the creation step, as the promotion feed does: found by search, never by registering.
class FeedLike : public Singleton<FeedLike> {
 public:
  void awake() override {}
};

class SingletonTest : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  // Without this, a quitting flag left by one test would make Instance return nothing in the next,
  // and instance could refer to an object of an engine already gone.
  static void reset() {
    RadioManager::instance = nullptr;
    RadioManager::applicationIsQuitting = false;
    FeedLike::instance = nullptr;
    FeedLike::applicationIsQuitting = false;
  }
  // Counts inactive objects too, so a leftover that is merely switched off still shows up.
  int objectsNamed(const std::string& name) {
    int count = 0;
    engine.world().forEachObject(
        [&](GameObject& o) {
          count += o.name == name;
          return true;
        },
        true);
    return count;
  }
  LogCapture log;
  Engine engine;
};

TEST_F(SingletonTest, InstanceMakesOneObjectNamedAfterTheClass) {
  EXPECT_FALSE(RadioManager::HasInstance());
  Ref<RadioManager> first = RadioManager::Instance();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->gameObject().name, "RadioManager");
  EXPECT_EQ(RadioManager::Instance(), first);
  EXPECT_EQ(objectsNamed("RadioManager"), 1);
  EXPECT_TRUE(RadioManager::HasInstance());
  EXPECT_FALSE(RadioManager::IsDestroyed());
}

TEST_F(SingletonTest, ASecondOneRemovesItsOwnObject) {
  auto& kept = GameObject::create("Radio").addComponent<RadioManager>();
  GameObject& extra = GameObject::create("Another radio");
  extra.addComponent<RadioManager>();
  EXPECT_EQ(RadioManager::Instance().get(), &kept);
  engine.frame(1.0 / 60);
  // The whole object goes, not just the second component, so nothing else should be placed on a
  // duplicate's object.
  EXPECT_EQ(objectsNamed("Another radio"), 0);
  EXPECT_EQ(objectsNamed("Radio"), 1);
  EXPECT_EQ(RadioManager::instance.get(), &kept);
}

TEST_F(SingletonTest, LosingTheObjectMakesTheNextCallSearchOrCreate) {
  GameObject& holder = GameObject::create("Radio");
  holder.addComponent<RadioManager>();
  engine.world().destroy(holder);
  EXPECT_FALSE(RadioManager::HasInstance()) << "a queued destruction already counts";
  // A replacement made in the same frame registers instead of being taken for a duplicate.
  auto& replacement = GameObject::create("New radio").addComponent<RadioManager>();
  // Carries out the queued destruction; the old component's end must not clear the instance that
  // the replacement has just registered.
  engine.frame(1.0 / 60);
  EXPECT_EQ(RadioManager::Instance().get(), &replacement);
  EXPECT_EQ(objectsNamed("New radio"), 1);

  auto& feed = GameObject::create("Feed").addComponent<FeedLike>();
  // The object exists but its awake does not register it, so there is no instance until Instance
  // searches the world.
  EXPECT_FALSE(FeedLike::HasInstance());
  EXPECT_EQ(FeedLike::Instance().get(), &feed);
  // The search succeeded, so no object named after the class was made.
  EXPECT_EQ(objectsNamed("FeedLike"), 0);
}

TEST_F(SingletonTest, AfterQuittingInstanceIsNoneAndSaysSo) {
  // Makes an instance first, since there must be one to be told about quitting.
  RadioManager::Instance();
  engine.shutdown();
  EXPECT_TRUE(
      log.contains("RadioManager [Tarn.Singleton] instance destroyed with the "
                   "onApplicationQuit event"));
  EXPECT_FALSE(RadioManager::HasInstance());
  EXPECT_FALSE(RadioManager::Instance());
  EXPECT_TRUE(log.contains(
      "RadioManager [Tarn.Singleton] is already destroyed. Returning null. Please check "
      "HasInstance first before accessing instance in destructor."));
  EXPECT_EQ(objectsNamed("RadioManager"), 1) << "quitting makes no new object";
}

}  // namespace
}  // namespace curbside
