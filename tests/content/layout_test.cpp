// The menu scenes laid out in a real window: every text fits its box at the fonts the game draws
// with, no two widgets a player can press overlap, and screenshots of each for review.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/game_runtime.h"
#include "engine/platform/sdl/desktop.h"
#include "engine/scene/engine.h"
#include "engine/ui/ui_system.h"
#include "game/gameplay/level_setup.h"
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

// Everything wrong with the layout on screen now, one line each.
std::vector<std::string> layoutProblems(UiSystem& ui, Vector2 screen) {
  std::vector<std::string> problems;
  std::vector<UiNode> nodes = ui.nodes();
  struct Widget {
    std::string path;
    Rect rect;
  };
  std::vector<Widget> widgets;
  for (const UiNode& node : nodes) {
    const std::string path = node.object->path();
    if (Text* text = node.parts.text; text && text->isActiveAndEnabled() && !text->text.empty()) {
      const Vector2 scale = node.placement.scale;
      const Vector2 box{node.placement.rect.width / scale.x, node.placement.rect.height / scale.y};
      const int size = text->fontSizeToFit(box);
      const Vector2 needed = text->measure(size);
      if (needed.x > box.x + kSlackUnits || needed.y > box.y + kSlackUnits)
        problems.push_back(path + ": \"" + text->text + "\" needs " + std::to_string(needed.x) +
                           " x " + std::to_string(needed.y) + " at size " + std::to_string(size) +
                           " in a box of " + std::to_string(box.x) + " x " + std::to_string(box.y));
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
  return problems;
}

struct Case {
  const char* scene;
  const char* shot;
  bool onTheRoad = false;  // looked at with the objective closed and the controls out
};

class Layout : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(Layout, ScenesFitTheirTextAndKeepWidgetsApart) {
  CURBSIDE_REQUIRE_DISPLAY();
  const auto [width, height] = GetParam();
  registerAllTypes();
  const fs::path data =
      fs::temp_directory_path() /
      ("curbside-layout-" + std::to_string(::getpid()) + "-" + sizeName(width, height));
  const fs::path shots = CURBSIDE_SCREENSHOT_DIR;
  fs::create_directories(shots);
  for (Case c : {Case{"MainMenu", "main_menu"}, Case{"shop 1", "garage"},
                 Case{"LevelSelection", "level_selection"}, Case{"Main 1", "gameplay", true}}) {
    SCOPED_TRACE(c.scene);
    fs::remove_all(data);
    Engine engine(EngineOptions{CURBSIDE_CONTENT_DIR, data, true});
    installGameLayers(engine, true);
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
    std::vector<std::string> problems;
    DesktopResult result = runDesktop(engine, window, [&] {
      if (c.onTheRoad && frames == kSettleFrames)
        for (objectivecontroler* panel : engine.world().findObjectsOfType<objectivecontroler>())
          panel->hideObjective();
      if (++frames <= kSettleFrames + (c.onTheRoad ? kSettleFrames : 0)) return true;
      UiSystem& ui = *UiSystem::current();
      problems = layoutProblems(ui, ui.input().screenSize());
      return false;
    });
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_GT(frames, kSettleFrames);
    for (const std::string& problem : problems) ADD_FAILURE() << problem;
    EXPECT_TRUE(fs::exists(window.screenshot));
  }
  fs::remove_all(data);
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, Layout,
                         ::testing::Values(std::pair{1280, 720}, std::pair{1920, 1080}),
                         [](const auto& info) {
                           return sizeName(info.param.first, info.param.second);
                         });

}  // namespace
}  // namespace curbside
