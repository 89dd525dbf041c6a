// The menu music keep-alive: carried through scenes with build index 4 or lower, removed by the
// first one above, and never duplicated.
#include "game/audio/music_keep_alive.h"

#include "tests/game/audio/audio_fixture.h"

namespace curbside::testing {
namespace {

// The object "musicmanager" as "startMenu" holds it: the keep-alive and the menu music.
const std::string kKeepAlive = R"({"name": "musicmanager", "components": [
    {"type": "MusicManager"},
    {"type": "AudioSource", "clip": "menu", "loop": true, "playOnAwake": true}]})";

// Loads a run of scenes with different build indexes and checks after each whether the keep-alive
// object survived. A scene may bring its own keep-alive, which makes it possible to test both a
// duplicate and a fresh start. Identity is followed by object id and playback by voice id, since
// neither depends on an object that may be gone.
std::string menuScene(bool withKeepAlive) {
  return scene(std::string(R"({"name": "Content"})") + (withKeepAlive ? "," + kKeepAlive : ""));
}

int countNamed(const World& world, const std::string& name) {
  int n = 0;
  world.forEachObject(
      [&](GameObject& o) {
        // The whole condition adds 0 or 1. Objects already being destroyed are left out, so a
        // duplicate on its way out is not counted.
        n += o.name == name && !o.isDestroying();
        return true;
      },
      true);
  return n;
}

TEST(MusicKeepAlive, LivesThroughMenuScenesOnlyAndIsNeverDuplicated) {
  struct Step {
    int buildIndex;
    bool holdsKeepAlive;  // the loaded scene places a keep-alive of its own
    bool present;         // a keep-alive exists afterwards
    bool firstOne;        // it is the one the first scene placed
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  // Index 4 is the last that keeps the object and 5 the first that removes it. Once removed, it
  // returns only if a later scene places a new one, which then has another id. A second one
  // arriving while the first lives is the one that goes.
  const std::vector<Case> cases = {
      {"through the menus",
       {{2, true, true, true},
        {3, false, true, true},
        {4, false, true, true},
        {0, false, true, true},
        {3, false, true, true}}},
      {"into gameplay", {{2, true, true, true}, {5, false, false, false}}},
      {"gameplay and back",
       {{2, true, true, true}, {6, false, false, false}, {3, false, false, false}}},
      {"gameplay and back to a menu with a new one",
       {{2, true, true, true}, {6, false, false, false}, {3, true, true, false}}},
      {"a second one in the next menu",
       {{2, true, true, true}, {3, true, true, true}, {4, false, true, true}}},
  };
  for (const Case& c : cases) {
    AudioWorld w;
    ObjectId first = 0;
    for (const Step& step : c.steps) {
      w.load(menuScene(step.holdsKeepAlive), step.buildIndex);
      w.frame(2);
      const std::string where =
          std::string(c.what) + ", build index " + std::to_string(step.buildIndex);
      // Taken once per case, at the first step that has an instance, and never updated, so a
      // replacement later shows up as a different id.
      if (first == 0 && MusicManager::instance) first = MusicManager::instance->gameObject().id();
      EXPECT_EQ(countNamed(w.engine.world(), "musicmanager"), step.present ? 1 : 0) << where;
      EXPECT_EQ(static_cast<bool>(MusicManager::instance), step.present) << where;
      if (step.present) {
        EXPECT_EQ(MusicManager::instance->gameObject().id() == first, step.firstOne) << where;
      }
    }
  }
}

class MusicKeepAliveTest : public AudioTest {};

TEST_F(MusicKeepAliveTest, TheMenuMusicPlaysOnWithoutARestartThroughTheMenus) {
  load(menuScene(true), 2);
  frame(2);
  const VoiceId id = engine.world().find("musicmanager")->getComponent<AudioSource>()->voice();
  const VoiceRecord* v = recorder->voice(id);
  ASSERT_NE(v, nullptr);
  for (int index : {3, 4}) {
    load(menuScene(false), index);
    frame(30);
  }
  EXPECT_TRUE(v->playing);
  EXPECT_EQ(v->playCount, 1);
  // Two frames and then twice thirty make 62, or 1.033 seconds. Less one full pass that is 0.033,
  // and the wrap does not add to playCount.
  EXPECT_NEAR(v->position, 62.0 / 60.0 - 1.0, 1e-3) << "the one-second clip wrapped once";
  load(menuScene(false), 5);
  frame();
  // Looked up again by id, because the pointer taken earlier must not be read once its voice is
  // gone.
  EXPECT_EQ(recorder->voice(id), nullptr) << "the music ends with its object";
}

}  // namespace
}  // namespace curbside::testing
