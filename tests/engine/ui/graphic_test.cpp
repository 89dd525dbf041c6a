// Images keep their fill in 0..1; texts measure themselves and fit their box.
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "ui_fixture.h"

namespace curbside::testing {
namespace {

// Checks that an image's fill amount ends up in 0..1 whether it is set by code or read from a
// scene, and that a text's size comes from the built-in estimate until a measuring hook is
// installed. Best fit then searches font sizes using that hook, so the order of steps in the
// second test matters.
TEST_F(UiTest, FillAmountsAreClampedOnEveryWriteAndFromSceneFiles) {
  Image& image = *panel("Bar", canvas(), {0, 0, 100, 10}).getComponent<Image>();
  struct Case {
    float set, read;
  };
  // NaN needs its own case because it compares false with both bounds, so a plain comparison clamp
  // can let it through; it must read back as 0.
  for (auto c : {Case{0.25f, 0.25f}, Case{-0.5f, 0}, Case{1.5f, 1}, Case{1, 1}, Case{0, 0},
                 Case{std::numeric_limits<float>::quiet_NaN(), 0},
                 Case{std::numeric_limits<float>::infinity(), 1}}) {
    image.setFillAmount(c.set);
    EXPECT_EQ(image.fillAmount(), c.read) << c.set;
  }

  ASSERT_TRUE(engine.scenes().loadFromText(R"({"objects": [{"name": "C", "active": false,
      "components": [{"type": "Image", "fillAmount": 3, "fillMethod": "Radial360"}]}]})"));
  GameObject* loaded = ui.findWidget("C");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->getComponent<Image>()->fillAmount(), 1) << "even before the object wakes";
  EXPECT_EQ(loaded->getComponent<Image>()->fillMethod, FillMethod::radial360);

  LogCapture log;
  EXPECT_FALSE(engine.scenes().loadFromText(
      R"({"objects": [{"name": "C", "components": [{"type": "Image", "fillMethod": "Round"}]}]})",
      "fill.json"));
  // An unknown fill method fails the whole load, and the log lists the accepted names exactly
  // once.
  EXPECT_EQ(log.countContaining("expected one of Horizontal, Vertical, Radial360"), 1);
}

TEST_F(UiTest, TextsMeasureByTheEstimateOrTheRenderersHookAndBestFitTheirBox) {
  Text& text = GameObject::create("T", &canvas().transform()).addComponent<Text>();
  place(text.gameObject(), {0, 0, 200, 40});
  text.text = "aaaa\naa";
  text.fontSize = 20;
  // The longest line sets the width, 4 x 0.55 x 20 = 44, and the line count sets the height, 2 x
  // 1.15 x 20 = 46.
  EXPECT_NEAR(text.preferredSize().x, 4 * 0.55f * 20, 1e-4f);
  EXPECT_NEAR(text.preferredSize().y, 2 * 1.15f * 20, 1e-4f);
  // Narrow letters count less: 6 for two of them at size 10, where the usual 0.55 would give 11.
  EXPECT_NEAR(estimateTextSize("il", 10, FontStyle::normal).x, 6, 1e-4f);
  EXPECT_NEAR(estimateTextSize("\xC3\xA9", 10, FontStyle::normal).x, 5.5f, 1e-4f)
      << "one code point";
  EXPECT_EQ(estimateTextSize("", 10, FontStyle::normal), Vector2(0, 0));

  // A renderer's measure: 10 units per character per 10 of font size, one line.
  ui.setTextMeasure([](std::string_view s, int size, FontStyle) {
    return Vector2{static_cast<float>(s.size()) * size, static_cast<float>(size)};
  });
  text.text = "Level 12";  // 8 characters
  EXPECT_EQ(text.preferredSize(), Vector2(160, 20));
  text.bestFit = true;
  text.minSize = 10;
  text.maxSize = 60;
  // Width is the limit here: size 26 would need 208, while the height alone would allow 40.
  EXPECT_EQ(text.effectiveFontSize(), 25) << "8 × 25 = 200 fits the 200 × 40 box";
  text.minSize = 30;
  // At size 30 the text is 240 wide and overflows the box, yet the minimum wins.
  EXPECT_EQ(text.effectiveFontSize(), 30) << "never below the smallest size";
  text.bestFit = false;
  // With best fit off the plain fontSize applies, even though it is below minSize.
  EXPECT_EQ(text.effectiveFontSize(), 20);
}

}  // namespace
}  // namespace curbside::testing
