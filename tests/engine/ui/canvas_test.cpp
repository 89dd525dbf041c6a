// Canvas scaling from the reference resolution, and rectangles placed by anchors on it.
#include "ui_fixture.h"

namespace curbside::testing {
namespace {

// Checks how a canvas turns the screen size into a scale, and how that scale and the anchors
// together give each rectangle's place on screen. The first test asks the canvas for scales
// directly; the second sets the screen size on the input and reads rectangles back through
// screenRect().
TEST_F(UiTest, CanvasesScaleWithTheScreenBlendingWidthAndHeight) {
  Canvas& c = *canvas().getComponent<Canvas>();
  struct Case {
    Vector2 screen;
    float match, scale;
  };
  // Match 0 takes the width ratio and 1 the height ratio: 1920x1440 gives 1920/1920 = 1 and
  // 1440/1080 = 4/3. Halfway is the geometric mean, sqrt(4/3) = 1.1547, not the average 1.1667. A
  // match of 7 gives the same result as 1.
  for (auto k :
       {Case{{1920, 1080}, 0.5f, 1}, Case{{1280, 720}, 0.5f, 2.0f / 3}, Case{{3840, 2160}, 0, 2},
        Case{{1920, 1440}, 0, 1}, Case{{1920, 1440}, 1, 4.0f / 3},
        Case{{1920, 1440}, 0.5f, 1.1547005f}, Case{{1920, 1440}, 7, 4.0f / 3}}) {
    c.matchWidthOrHeight = k.match;
    EXPECT_NEAR(c.scaleFor(k.screen), k.scale, 1e-5f) << k.screen << " match " << k.match;
  }
  c.scaleMode = CanvasScaleMode::constantPixelSize;
  c.scaleFactor = 1.5f;
  EXPECT_EQ(c.scaleFor({1280, 720}), 1.5f);
}

TEST_F(UiTest, AnchoredRectanglesFollowTheScreenAt1080pAnd720p) {
  GameObject& c = canvas();
  GameObject& corner = GameObject::create("Corner", &c.transform());
  RectTransform& rt = corner.addComponent<RectTransform>();
  rt.anchorMin = rt.anchorMax = rt.pivot = {1, 1};  // pinned to the top-right corner
  rt.sizeDelta = {200, 100};
  // The offset runs from the anchor to the pivot, so at 1080p the right edge is 1920 - 20 = 1900
  // and the left edge 1700.
  rt.anchoredPosition = {-20, -10};
  GameObject& bar = GameObject::create("Bar", &c.transform());
  RectTransform& stretch = bar.addComponent<RectTransform>();
  stretch.anchorMin = {0, 0};
  stretch.anchorMax = {1, 0};  // along the bottom edge, 60 units high, 30 in from each side
  stretch.pivot = {0.5f, 0};
  // The size is added to the span between the anchors: 1920 - 60 = 1860 wide, and 0 + 60 high.
  stretch.sizeDelta = {-60, 60};
  GameObject& inner = GameObject::create("Inner", &corner.transform());
  place(inner, {10, 10, 50, 20});
  // Scaling doubles the drawn size to 100x40 but leaves the lower-left corner at 1700 + 10, 970 +
  // 10.
  inner.transform().setLocalScale({2, 2, 1});

  struct Case {
    int width, height;
    Rect corner, bar, inner;
  };
  // Both 1280/1920 and 720/1080 are 2/3, so the expected 720p values hold for any width or height
  // match.
  const float k = 2.0f / 3;
  for (const Case& c :
       {Case{1920, 1080, {1700, 970, 200, 100}, {30, 0, 1860, 60}, {1710, 980, 100, 40}},
        Case{1280,
             720,
             {1280 - 220 * k, 720 - 110 * k, 200 * k, 100 * k},
             {30 * k, 0, 1280 - 60 * k, 60 * k},
             {1280 - 210 * k, 720 - 100 * k, 100 * k, 40 * k}}}) {
    ui.input().setScreenSize(c.width, c.height);
    for (auto [object, expected] :
         {std::pair{&corner, c.corner}, std::pair{&bar, c.bar}, std::pair{&inner, c.inner}}) {
      Rect r = object->getComponent<RectTransform>()->screenRect();
      EXPECT_NEAR(r.x, expected.x, 1e-3f) << object->name << " at " << c.width;
      EXPECT_NEAR(r.y, expected.y, 1e-3f) << object->name << " at " << c.width;
      EXPECT_NEAR(r.width, expected.width, 1e-3f) << object->name << " at " << c.width;
      EXPECT_NEAR(r.height, expected.height, 1e-3f) << object->name << " at " << c.width;
    }
    // size() stays in canvas units: 200x100 even at 720p, where the screen rectangle is about
    // 133x67.
    Vector2 units = corner.getComponent<RectTransform>()->size();
    EXPECT_NEAR(units.x, 200, 1e-3f);
    EXPECT_NEAR(units.y, 100, 1e-3f);
  }
}

}  // namespace
}  // namespace curbside::testing
