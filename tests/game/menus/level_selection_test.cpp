// Level selection: the lock state from the stored keys, unlocking, starting and scrolling, and
// the generated list.
#include "game/menus/level_selection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/ui/ui_system.h"
#include "game/gameplay/level_setup.h"
#include "game/register_game_types.h"

namespace curbside {
namespace {

// A level selection with the 199 lockable buttons, a scrollbar and the loading bar.
std::string selectionScene() {
  // Starts at level 2, since level 1 has no lock and is not in the manager's list. The button at
  // index 0 is therefore level 2. Each entry begins with a comma because L1 is written in front of
  // them.
  std::string buttons, refs;
  for (int level = 2; level <= 200; ++level) {
    std::string name = "L" + std::to_string(level);
    buttons +=
        R"(,{"name": ")" + name + R"(", "components": [{"type": "Image"}, {"type": "Button"}]})";
    refs += std::string(refs.empty() ? "" : ",") + "\"Grid/" + name + ":Button\"";
  }
  return R"({"objects": [
    {"name": "Selection", "components": [
       {"type": "LevelLockManager", "moveSlider": "Bar:Scrollbar", "buttons": [)" +
         refs + R"(]},
       {"type": "SceneLoaderScript", "LoadingMenu": "Panel", "LoadingSlider": "Panel/Slider:Slider"}]},
    {"name": "Panel", "children": [{"name": "Slider", "components": [{"type": "Slider"}]}]},
    {"name": "Bar", "components": [{"type": "Scrollbar"}]},
    {"name": "Grid", "children": [{"name": "L1", "components": [{"type": "Image"}, {"type": "Button"}]})" +
         buttons + R"(]}]})";
}

namespace fs = std::filesystem;

// The selection scene is build index 1 of a small content folder, so a reload by index works.
struct SelectionFixture {
  // The process id and a running counter make the folder name unique, so neither tests running
  // side by side nor two fixtures in one process share files. `prepare` writes the files while the
  // engine's options are being built, before the engine can look for them.
  SelectionFixture()
      : dir(fs::temp_directory_path() /
            ("curbside-selection-" + std::to_string(::getpid()) + "-" + std::to_string(counter++))),
        engine(EngineOptions{prepare(dir), {}, true}) {
    registerUiTypes();
    registerAudioTypes();
    registerGameTypes();
    installInput(engine);
    installUi(engine);
    installAudio(engine, false);
  }
  ~SelectionFixture() { fs::remove_all(dir); }
  static fs::path prepare(const fs::path& dir) {
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "build.json")
        << R"({"scenes": [{"name": "shop 1", "file": "scenes/shop.json"},
                                                        {"name": "LevelSelection", "file": "scenes/selection.json"}]})";
    std::ofstream(dir / "scenes/shop.json") << R"({"objects": []})";
    std::ofstream(dir / "scenes/selection.json") << selectionScene();
    return dir;
  }
  // Loads by build index, as a reload does, and runs one frame so the buttons have their lock
  // state.
  void load() {
    EXPECT_TRUE(engine.scenes().loadNow(1));
    engine.frame(1.0 / 60);
  }
  // Looked up on each call, because a reload replaces the object and a kept pointer would be
  // stale.
  LevelLockManager& manager() {
    return *engine.world().find("Selection")->getComponent<LevelLockManager>();
  }
  bool open(int level) {
    std::string path = "Grid/L" + std::to_string(level);
    return engine.world().find(path)->getComponent<Button>()->interactable;
  }
  static inline int counter = 0;
  // Has to stay above `engine`: members are built in this order, and the engine's options use
  // `dir`.
  fs::path dir;
  Engine engine;
};

TEST(LevelSelection, AFreshInstallOpensOnlyLevelOneAndAStoredFlagOpensItsLevel) {
  SelectionFixture f;
  // The key belongs to level 3, spelled as the game stores it. Levels 2 and 4 staying shut shows
  // that one flag opens one level and not those around it.
  f.engine.prefs().setInt("levelThere", 2);  // any value but 0 opens
  f.load();
  EXPECT_TRUE(f.open(1));
  EXPECT_FALSE(f.open(2));
  EXPECT_TRUE(f.open(3));
  for (int level = 4; level <= 200; ++level) EXPECT_FALSE(f.open(level)) << level;
}

TEST(LevelSelection, UnlockingStoresTheKeyOfTheNextLevelOnlyInRangeAndAlwaysReloads) {
  struct Case {
    int index;
    const char* key;  // nullptr: nothing stored
  };
  // Index i unlocks level i + 2, matching the button list: 1 opens level 3 and 198 opens level
  // 200. For -1 and 199 that would be levels 1 and 201, which have no lock, so nothing is stored.
  for (Case c :
       {Case{-1, nullptr}, Case{1, "levelThere"}, Case{198, "level200"}, Case{199, nullptr}}) {
    SelectionFixture f;
    f.load();
    // The reference turns false once its object is gone, which is how the test sees that the scene
    // was really replaced.
    Ref<GameObject> before = f.engine.world().find("Selection");
    f.manager().unlockLevels(c.index);
    // The reload is requested by the call and carried out in the frames that follow.
    f.engine.runFrames(2);
    EXPECT_FALSE(before) << "the scene reloads, index " << c.index;
    // Summed over the whole list of keys, so a flag written for a wrong level shows up too.
    int stored = 0;
    for (const std::string& key : levelUnlockKeys()) stored += f.engine.prefs().getInt(key);
    EXPECT_EQ(stored, c.key ? 1 : 0) << c.index;
    if (c.key) {
      EXPECT_EQ(f.engine.prefs().getInt(c.key), 1);
      EXPECT_TRUE(f.open(c.index + 2)) << "the reloaded screen shows it open";
    }
  }
}

TEST(LevelSelection, StartingALevelHandsItsNumberOverAndScrollingMovesByTheStep) {
  SelectionFixture f;
  f.load();
  LogCapture log;
  // Levels are handed over counting from 0, so 7 is the eighth.
  f.manager().startLevel(7);
  EXPECT_EQ(PlayerPositionManager::currentLevel, 7);
  EXPECT_EQ(f.engine.prefs().getInt("CurrentSelectedLevel"), 7) << "the reward cards deal level 8";
  f.manager().startLevel(0);
  EXPECT_EQ(PlayerPositionManager::currentLevel, 0);
  // "Main 1" is not in this folder's build list. The load fails with a log line and the selection
  // stays, which lets the test go on with it.
  EXPECT_TRUE(log.contains("no scene named \"Main 1\" in the build list"))
      << "the loading bar loads Main 1";
  // Each call moves the bar by 0.01, so two of them reach 0.02.
  f.manager().moveLeft();
  f.manager().moveLeft();
  EXPECT_NEAR(f.engine.world().find("Bar")->getComponent<Scrollbar>()->value(), 0.02f, 1e-6f);
  // The selection is build index 1, so one below is index 0, the shop.
  f.manager().backToShop();
  f.engine.runFrames(2);
  EXPECT_EQ(f.engine.scenes().currentName(), "shop 1") << "the garage lies one build index below";
}

TEST(LevelSelection, BestTimesReadAsMinutesSecondsAndTenths) {
  struct Case {
    float seconds;
    const char* shown;
  };
  // The time is rounded to tenths before it is split up: 9.96 becomes 10.0 and not 9.10, and 65.34
  // becomes one minute and 5.3. Seconds keep two digits, and a negative time reads as zero.
  for (Case c : {Case{0, "0:00.0"}, Case{9.96f, "0:10.0"}, Case{65.34f, "1:05.3"},
                 Case{600, "10:00.0"}, Case{-4, "0:00.0"}})
    EXPECT_EQ(LevelLockManager::bestTimeText(c.seconds), c.shown) << c.seconds;
}

TEST(GeneratedLevelList, LabelsNumbersAndOpenEntriesAndRebuildsWithoutLeftovers) {
  SelectionFixture f;
  // The stored number counts from 0 and is itself open, so 1 opens entries 0 and 1 and leaves
  // entry 2 locked.
  f.engine.prefs().setInt("Level", 1);
  ASSERT_TRUE(f.engine.scenes().loadFromText(R"({"objects": [
      {"name": "Template", "active": false, "components": [{"type": "Image"}, {"type": "Button"}, {"type": "LevelNo"}],
       "children": [{"name": "Label", "components": [{"type": "Text"}]}]},
      {"name": "List", "components": [{"type": "LevelSelectionController", "HowMuchLevels": 3,
         "LevelsTemplate": "Template", "UnlockedImage": "open", "LockedImage": "locked"}]}]})",
                                             "List"));
  // Reads the children afresh at each call, since a rebuild replaces the entries.
  auto entries = [&] { return f.engine.world().find("List")->transform().children(); };
  ASSERT_EQ(entries().size(), 3u);
  for (int i = 0; i < 3; ++i) {
    GameObject& entry = entries()[i]->gameObject();
    // The label counts from 1 while `No` counts from 0: the first entry shows "1" and carries 0.
    EXPECT_EQ(entry.getComponentInChildren<Text>()->text, std::to_string(i + 1));
    EXPECT_EQ(entry.getComponent<LevelNo>()->No, i);
    EXPECT_EQ(entry.getComponent<Button>()->interactable, i <= 1) << i;
    EXPECT_EQ(entry.getComponent<Image>()->sprite, i <= 1 ? "open" : "locked");
  }
  // Switching the list off and on makes it build its entries again. The old ones have to go in the
  // process, or there would be six. The frame after each switch lets pending removals finish.
  GameObject& list = *f.engine.world().find("List");
  list.setActive(false);
  f.engine.frame(1.0 / 60);
  list.setActive(true);
  f.engine.frame(1.0 / 60);
  EXPECT_EQ(entries().size(), 3u) << "rebuilt without leftovers";
}

}  // namespace
}  // namespace curbside
