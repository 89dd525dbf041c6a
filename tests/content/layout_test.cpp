// The menu scenes laid out in a real window: every text fits its box at the fonts the game draws
// with, no two widgets a player can press overlap, and screenshots of each for review.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/game_runtime.h"
#include "engine/platform/sdl/desktop.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/store/pref_store.h"
#include "engine/ui/ui_system.h"
#include "game/gameplay/level_setup.h"
#include "game/vehicle/controls_reveal.h"
#include "tests/engine/render_gl/xvfb_display.h"

namespace curbside {
namespace {

namespace fs = std::filesystem;

// Frames the scene runs before it is looked at: start hooks have hidden their panels by then.
constexpr int kSettleFrames = 20;
constexpr float kSlackUnits = 1;  // rounding in the layout and the glyph metrics

std::string sizeName(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

// A widget's rectangle where the player can reach it: inside its mask and on screen.
bool reachableRect(const UiNode& node, Vector2 screen, Rect& out) {
  Rect r = node.placement.rect;
  auto clipTo = [&r](const Rect& c) {
    Vector2 lo{std::max(r.xMin(), c.xMin()), std::max(r.yMin(), c.yMin())};
    Vector2 hi{std::min(r.xMax(), c.xMax()), std::min(r.yMax(), c.yMax())};
    r = Rect::fromMinMax(lo, {std::max(lo.x, hi.x), std::max(lo.y, hi.y)});
  };
  if (node.clipped) clipTo(node.clip);
  clipTo(Rect(0, 0, screen.x, screen.y));
  out = r;
  return r.width > 0 && r.height > 0;
}

// An object by its path, active or not.
GameObject* findInactive(Engine& engine, const std::string& path) {
  GameObject* found = nullptr;
  engine.world().forEachObject(
      [&](GameObject& o) {
        if (o.path() == path) found = &o;
        return found == nullptr;
      },
      true);
  return found;
}

bool within(const std::string& path, const std::string& root) {
  return root.empty() || path == root || path.starts_with(root + "/");
}

// Everything wrong with the layout on screen now, one line each. With a root, only what lies
// under it counts: an open panel covers the screen behind it.
std::vector<std::string> layoutProblems(UiSystem& ui, Vector2 screen, const std::string& root) {
  std::vector<std::string> problems;
  std::vector<UiNode> nodes = ui.nodes();
  struct Widget {
    std::string path;
    Rect rect;
  };
  std::vector<Widget> widgets, texts;
  for (const UiNode& node : nodes) {
    const std::string path = node.object->path();
    if (!within(path, root)) continue;
    if (Text* text = node.parts.text; text && text->isActiveAndEnabled() && !text->text.empty()) {
      const Vector2 scale = node.placement.scale;
      const Vector2 box{node.placement.rect.width / scale.x, node.placement.rect.height / scale.y};
      const int size = text->fontSizeToFit(box);
      const Vector2 needed = text->measure(size);
      if (needed.x > box.x + kSlackUnits || needed.y > box.y + kSlackUnits)
        problems.push_back(path + ": \"" + text->text + "\" needs " + std::to_string(needed.x) +
                           " x " + std::to_string(needed.y) + " at size " + std::to_string(size) +
                           " in a box of " + std::to_string(box.x) + " x " + std::to_string(box.y));
      // Where the letters are, not the whole box: a centred title may span the screen.
      UiNode drawn = node;
      const Rect r = node.placement.rect;
      const float w = std::min(needed.x * scale.x, r.width),
                  h = std::min(needed.y * scale.y, r.height);
      const int anchor = static_cast<int>(text->alignment);
      const int column = anchor % 3, row = anchor / 3;  // row 0 is the top; y runs up
      drawn.placement.rect =
          Rect(r.xMin() + (r.width - w) * static_cast<float>(column) / 2,
               r.yMin() + (r.height - h) * static_cast<float>(2 - row) / 2, w, h);
      Rect rect;
      // Texts of world-space canvases (name tags over the turntable) sit in the scene.
      if (path.starts_with("Canvas/") && reachableRect(drawn, screen, rect))
        texts.push_back({path, rect});
    }
    Selectable* widget = node.parts.selectable;
    Rect rect;
    if (widget && widget->isActiveAndEnabled() && widget->isInteractable() &&
        node.groups.interactable && node.groups.blocksRaycasts && reachableRect(node, screen, rect))
      widgets.push_back({path, rect});
  }
  for (std::size_t i = 0; i < widgets.size(); ++i)
    for (std::size_t j = i + 1; j < widgets.size(); ++j)
      if (widgets[i].rect.overlaps(widgets[j].rect))
        problems.push_back(widgets[i].path + " overlaps " + widgets[j].path);
  // A text under a button it is not part of is hidden by it, or reads as its label.
  for (const Widget& text : texts)
    for (const Widget& button : widgets)
      if (!within(text.path, button.path) && !within(button.path, text.path) &&
          text.rect.overlaps(button.rect))
        problems.push_back(text.path + " runs under " + button.path);
  return problems;
}

// One way a scene looks: the panel opened (empty: the scene as it starts), and for the
// gameplay scene whether the objective is closed first, as when driving.
struct View {
  const char* panel = "";
  bool onTheRoad = false;
  const char* root = nullptr;  // what is checked; the panel when not given
  const char* hide = "";       // a part closed for the view, to look at what it covers
};

struct Case {
  const char* scene;
  const char* shot;
  std::vector<View> views;  // the last is the one in the screenshot
  int level = 0;            // the gameplay scene's level, zero-based
};

// Frames a view runs after it is set up before it is looked at.
constexpr int kViewFrames = 6;

class Layout : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(Layout, ScenesAndPanelsFitTheirTextAndKeepWidgetsApart) {
  CURBSIDE_REQUIRE_DISPLAY();
  const auto [width, height] = GetParam();
  registerAllTypes();
  const fs::path data =
      fs::temp_directory_path() /
      ("curbside-layout-" + std::to_string(::getpid()) + "-" + sizeName(width, height));
  const fs::path shots = CURBSIDE_SCREENSHOT_DIR;
  fs::create_directories(shots);
  const std::vector<Case> cases = {
      {"MainMenu",
       "main_menu",
       {{"Canvas/SettingsPanel"},
        {"Canvas/RatingPanel"},
        {"Canvas/AllLevelsDone"},
        {"Canvas/DailyRewardsScreen"},
        {"Canvas/ItemShop"},
        {}}},
      {"shop 1", "garage", {{"Canvas/OutOfCash"}, {}}},
      {"LevelSelection", "level_selection", {{}}},
      {"Main 1",
       "gameplay",
       {{"Canvas/Objective"},
        {"Canvas/PausePanel", true},
        {"Canvas/FailedPanel", true},
        {"Canvas/TimesUpPanel", true},
        {"Canvas/CompletePanel", true, "Canvas/CompletePanel/RewardCards"},
        {"Canvas/CompletePanel", true, "Canvas/CompletePanel/Box",
         "Canvas/CompletePanel/RewardCards"},
        {"", true}},
       2},  // level 3: tokens and a long objective line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    fs::remove_all(data);
    Engine engine(EngineOptions{CURBSIDE_CONTENT_DIR, data, true});
    installGameLayers(engine, true);
    PlayerPositionManager::currentLevel = c.level;
    // The on-screen controls are laid out too, not only after a first touch.
    PrefStore::setInt(OnScreenControlsReveal::kAlwaysKey, 1);
    const auto& list = engine.scenes().buildList();
    int index = -1;
    for (int i = 0; i < static_cast<int>(list.size()); ++i)
      if (list.at(i)->name == c.scene) index = i;
    ASSERT_TRUE(index >= 0 && engine.scenes().loadNow(index));

    DesktopOptions window;
    window.width = width;
    window.height = height;
    window.maxFramesPerSecond = 0;
    window.vsync = false;
    window.screenshot = shots / (std::string(c.shot) + "_" + sizeName(width, height) + ".png");
    int frames = 0;
    std::size_t view = 0;
    int viewStart = kSettleFrames;
    GameObject* opened = nullptr;
    GameObject* hidden = nullptr;
    std::vector<std::string> problems;
    DesktopResult result = runDesktop(engine, window, [&] {
      ++frames;
      if (frames < kSettleFrames) return true;
      const View& v = c.views[view];
      if (frames == viewStart) {
        if (v.onTheRoad)
          for (objectivecontroler* panel : engine.world().findObjectsOfType<objectivecontroler>())
            panel->hideObjective();
        if (*v.panel) {
          opened = findInactive(engine, v.panel);
          if (opened)
            opened->setActive(true);
          else
            problems.push_back(std::string("no panel ") + v.panel);
        }
        if (*v.hide) {
          hidden = findInactive(engine, v.hide);
          if (hidden) hidden->setActive(false);
        }
        return true;
      }
      if (frames < viewStart + kViewFrames) return true;
      UiSystem& ui = *UiSystem::current();
      const std::string root = v.root ? v.root : v.panel;
      for (const std::string& p : layoutProblems(ui, ui.input().screenSize(), root))
        problems.push_back((root.empty() ? std::string() : root + ": ") + p);
      if (hidden) hidden->setActive(true);
      if (opened) opened->setActive(false);
      opened = hidden = nullptr;
      if (++view == c.views.size()) return false;
      viewStart = frames + 1;
      return true;
    });
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(view, c.views.size()) << "the run ended before every view was looked at";
    for (const std::string& problem : problems) ADD_FAILURE() << problem;
    EXPECT_TRUE(fs::exists(window.screenshot));
  }
  fs::remove_all(data);
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, Layout,
                         ::testing::Values(std::pair{1280, 720}, std::pair{1920, 1080},
                                           std::pair{2400, 1080}, std::pair{1024, 768}),
                         [](const auto& info) {
                           return sizeName(info.param.first, info.param.second);
                         });

}  // namespace
}  // namespace curbside
