// A level list: 200 buttons in a five-column grid inside a masked scroll view with a scrollbar.
#include "ui_fixture.h"

namespace curbside::testing {
namespace {

// Builds one scrolling level grid and checks the three inputs that move it: a drag, the scrollbar
// and the wheel. The constructor wires buttons, content and bar to a single ScrollRect, so the
// scrolled position shows both in normalizedPosition() and in the bar's value, where 1 is the top
// and 0 the bottom. Button clicks land in a shared list of zero-based indices, so "Level 7" is
// recorded as 6. Input is scripted and takes effect when a frame runs, which is why the checks
// follow calls to frame().
class LevelList : public UiTest {
 public:
  // View 600 × 400 at the lower-left; rows of 100 + 20 spacing: 40 rows, 4780 units of content.
  LevelList() {
    GameObject& c = canvas();
    GameObject& view = panel("Scroll", c, {0, 0, 600, 400});
    view.addComponent<RectMask>();
    scroll = &view.addComponent<ScrollRect>();
    scroll->horizontal = false;
    GameObject& content = GameObject::create("Content", &view.transform());
    RectTransform& rt = content.addComponent<RectTransform>();
    // Anchors and pivot on the view's top edge make the content grow downwards as the fitter
    // raises its height, so row one stays at the top.
    rt.anchorMin = {0, 1};
    rt.anchorMax = {1, 1};
    rt.pivot = {0.5f, 1};
    rt.sizeDelta = {0, 0};
    auto& grid = content.addComponent<GridLayoutGroup>();
    grid.cellSize = {100, 100};
    grid.spacing = {20, 20};
    grid.constraint = GridConstraint::fixedColumnCount;
    grid.constraintCount = 5;
    content.addComponent<ContentSizeFitter>().verticalFit = FitMode::preferredSize;
    scroll->content = rt;
    for (int i = 0; i < 200; ++i) {
      Button& b =
          button("Level " + std::to_string(i + 1), content, {}, nullptr, std::to_string(i + 1));
      b.onClick.addListener([this, i] { clicked.push_back(i); });
    }
    GameObject& barObject = panel("Bar", c, {610, 0, 20, 400});
    bar = &barObject.addComponent<Scrollbar>();
    bar->direction = SliderDirection::bottomToTop;
    scroll->verticalScrollbar = bar;
  }
  // The distance the content can travel. Being a float, it also keeps 250 / kHidden from being an
  // integer division.
  static constexpr float kHidden = 4780 - 400;
  ScrollRect* scroll = nullptr;
  Scrollbar* bar = nullptr;
  std::vector<int> clicked;
};

TEST_F(LevelList, StartsAtTheTopAndOnlyVisibleButtonsCanBeTapped) {
  EXPECT_EQ(scroll->contentRect().height, 4780);
  EXPECT_EQ(scroll->normalizedPosition(), Vector2(0, 1));
  // Level 30 is in the sixth row, which starts 5 × 120 = 600 units down, below the 400 the view
  // shows.
  EXPECT_EQ(ui.tap("Canvas/Scroll/Content/Level 30"),
            "\"Canvas/Scroll/Content/Level 30\" is outside its mask (scrolled out of view)");
  EXPECT_EQ(ui.tapLabel("7"), std::nullopt);
  frame();
  frame();
  EXPECT_EQ(clicked, std::vector<int>{6});
  frame();
  EXPECT_FLOAT_EQ(bar->value(), 1);
  EXPECT_NEAR(bar->size(), 400 / 4780.0f, 1e-6f);
}

TEST_F(LevelList, ADragScrollsTheContentAndCancelsTheClick) {
  source.pointerDown({50, 350});  // over Level 1
  frame();
  source.pointerMove({50, 355});
  frame();
  EXPECT_EQ(scroll->normalizedPosition().y, 1) << "below the drag threshold nothing moves";
  source.pointerMove({50, 600});
  frame();
  // The full 250 units from the press at 350 count, including the 5 under the threshold: 1 - 250 /
  // 4380 is about 0.943.
  EXPECT_NEAR(scroll->normalizedPosition().y, 1 - 250 / kHidden, 1e-5f)
      << "the content follows the finger from the press";
  source.pointerUp({50, 600});
  frame();
  EXPECT_TRUE(clicked.empty());
  EXPECT_NEAR(bar->value(), 1 - 250 / kHidden, 1e-5f) << "the bar follows the content";

  source.pointerDown({50, 350}).pointerMove({50, 100000});
  frame();
  EXPECT_EQ(scroll->normalizedPosition().y, 0) << "the content never leaves the view";
  source.pointerUp({50, 100000});
  frame();
}

TEST_F(LevelList, TheScrollbarAndTheWheelMoveTheContent) {
  frame();
  bar->setValue(0);  // as a level screen's arrow buttons do
  frame();
  EXPECT_EQ(scroll->normalizedPosition().y, 0);
  EXPECT_EQ(ui.tapLabel("200"), std::nullopt);
  frame();
  frame();
  EXPECT_EQ(clicked, std::vector<int>{199});

  scroll->setVerticalNormalizedPosition(1);
  // The pointer is placed inside the view before the wheel turns.
  source.pointerMove({300, 200}).scroll(-2);
  frame();
  EXPECT_NEAR(scroll->normalizedPosition().y, 1 - 40 / kHidden, 1e-5f)
      << "two notches towards the user show 40 units further down";
}

}  // namespace
}  // namespace curbside::testing
