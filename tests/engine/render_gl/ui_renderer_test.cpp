// UI drawing over the scene: texts differ from what lies behind them, glyphs are rasterised
// once, fills cut images as their method says, and canvas groups fade what they hold.
#include "engine/render/gl/ui_renderer.h"

#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "tests/engine/render_gl/scene_fixture.h"

namespace curbside::testing {
namespace {

// A canvas at 1:1 scale, so units are pixels.
GameObject& pixelCanvas() {
  GameObject& object = GameObject::create("Canvas");
  Canvas& canvas = object.addComponent<Canvas>();
  canvas.scaleMode = CanvasScaleMode::constantPixelSize;
  return object;
}

// Both anchors and the pivot sit at the parent's lower-left corner, so r.x and r.y are plain
// offsets from that corner with y up. As the anchors coincide, sizeDelta is the whole size and
// does not depend on how large the parent is.
GameObject& placed(const std::string& name, GameObject& parent, Rect r) {
  GameObject& o = GameObject::create(name, &parent.transform());
  RectTransform& rt = o.addComponent<RectTransform>();
  rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
  rt.anchoredPosition = {r.x, r.y};
  rt.sizeDelta = {r.width, r.height};
  return o;
}

// Pixels of a screen rect (y up) that differ clearly between two pictures.
int changedPixels(const RgbaImage& a, const RgbaImage& b, Rect r) {
  int changed = 0;
  // The upper edges are left out: Rect(10, 180, 200, 50) covers x 10 to 209 and y 180 to 229. The
  // rect must lie inside both pictures, as nothing is clipped here.
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); ++x) {
      // Picture rows count from the top, so y = 0 on the screen is row kHeight - 1.
      Color p = a.pixel(x, kHeight - 1 - y), q = b.pixel(x, kHeight - 1 - y);
      // The three channel differences are added and alpha is ignored. Black against white gives
      // 3.0, while a shift of 0.05 in each channel gives 0.15 and does not count.
      if (std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b) > 0.3f) ++changed;
    }
  return changed;
}

// Fractions are cut off before the flip, so that y = 50.9 reads the same row as y = 50.
Color screenPixel(const RgbaImage& image, float x, float y) {
  return image.pixel(static_cast<int>(x), kHeight - 1 - static_cast<int>(y));
}

TEST_F(RenderTest, TextShowsOverTheSceneAndItsGlyphsAreRasterisedOnce) {
  world->standardScene();
  GameObject& canvas = pixelCanvas();
  Rect box(10, 180, 200, 50);
  Text& text = placed("Score", canvas, box).addComponent<Text>();
  text.fontSize = 32;
  text.color = Color::black();
  // Drawn before the text is set, so what differs in the next picture is the ink of the text.
  RgbaImage before = world->draw();
  text.text = "Score 42";
  RgbaImage with = world->draw();
  keep(with, "text");
  std::uint64_t glyphs = world->renderer->stats().glyphsRasterised;
  // The box holds 200 * 50 = 10000 pixels. A floor of 150 proves that text is there without
  // depending on exact glyph shapes.
  EXPECT_GT(changedPixels(before, with, box), 150);
  // The strip stops at y = 170, ten pixels below the box, so this looks for ink that ran out
  // downwards.
  EXPECT_EQ(changedPixels(before, with, Rect(0, 0, kWidth, 170)), 0) << "ink outside the box";

  world->draw();
  // The same characters in another order, at the same size and style, need no new glyphs, so the
  // count must stay where it was.
  text.text = "42 Score";
  world->draw();
  EXPECT_EQ(world->renderer->stats().glyphsRasterised, glyphs);
  text.fontStyle = FontStyle::bold;
  world->draw();
  EXPECT_GT(world->renderer->stats().glyphsRasterised, glyphs) << "a new style is a new face";
}

// Mostly compares measurements with one another, so that the test holds without knowing exact font
// widths. Only the 30 to 80 pixel range for "Hello" at size 20 is absolute.
TEST_F(RenderTest, TextMeasureUsesTheFontsOwnMetrics) {
  TextMeasure measure = world->renderer->textMeasure();
  Vector2 one = measure("Hello", 20, FontStyle::normal);
  Vector2 two = measure("Hello\nHello", 20, FontStyle::normal);
  EXPECT_GT(one.x, 30);
  EXPECT_LT(one.x, 80);
  EXPECT_FLOAT_EQ(two.x, one.x);
  EXPECT_FLOAT_EQ(two.y, 2 * one.y);
  // Doubling the font size should about double the width; 1.8 leaves room for widths that do not
  // scale exactly.
  EXPECT_GT(measure("Hello", 40, FontStyle::normal).x, one.x * 1.8f);
  EXPECT_GT(measure("Hello", 20, FontStyle::bold).x, one.x);
  // Empty text has no height either, not the height of one line.
  EXPECT_EQ(measure("", 20, FontStyle::normal), Vector2(0, 0));
}

TEST_F(RenderTest, FillAmountsCutImagesFromTheirOrigin) {
  struct Case {
    FillMethod method;
    int origin;
    float amount;
    Vector2 filled, empty;  // fractions of the image rect
  };
  // Origin 1 starts at the far edge: the second case fills the right 30 percent, from 0.7 on, so
  // 0.9 is inside and 0.5 is not. The last case goes clockwise from the bottom through left and
  // top, which leaves the lower right quarter empty.
  const Case cases[] = {
      {FillMethod::horizontal, 0, 0.5f, {0.25f, 0.5f}, {0.75f, 0.5f}},
      {FillMethod::horizontal, 1, 0.3f, {0.9f, 0.5f}, {0.5f, 0.5f}},
      {FillMethod::vertical, 0, 0.5f, {0.5f, 0.25f}, {0.5f, 0.75f}},
      {FillMethod::vertical, 1, 0.25f, {0.5f, 0.9f}, {0.5f, 0.5f}},
      // Clockwise from the top: a quarter covers the upper right.
      {FillMethod::radial360, 2, 0.25f, {0.75f, 0.75f}, {0.25f, 0.75f}},
      {FillMethod::radial360, 0, 0.75f, {0.1f, 0.5f}, {0.75f, 0.25f}},
  };
  GameObject& canvas = pixelCanvas();
  Rect r(40, 40, 160, 160);
  Image& image = placed("Bar", canvas, r).addComponent<Image>();
  image.color = Color::green();
  world->camera({0, 1, -5}, {0, 1, 0}).clearFlags = CameraClear::solidColor;
  for (const Case& c : cases) {
    image.fillMethod = c.method;
    image.fillOrigin = c.origin;
    image.setFillAmount(c.amount);
    RgbaImage shot = world->draw();
    // For the first case the fill spans x 40 to 120, so the samples at (80, 120) and (160, 120)
    // fall well to either side of the cut.
    Color in = screenPixel(shot, r.x + c.filled.x * r.width, r.y + c.filled.y * r.height);
    Color out = screenPixel(shot, r.x + c.empty.x * r.width, r.y + c.empty.y * r.height);
    EXPECT_EQ(in, Color::green()) << "method " << static_cast<int>(c.method) << " origin "
                                  << c.origin << " amount " << c.amount;
    EXPECT_NE(out, Color::green()) << "method " << static_cast<int>(c.method) << " origin "
                                   << c.origin << " amount " << c.amount;
  }
}

TEST_F(RenderTest, SpritesShowTheirTextureAndCanvasGroupsFade) {
  auto texture = Texture::solid(Color::blue(), 4, 4);
  texture->name = "Dot";
  world->engine.assets().add(texture);
  auto sprite = Sprite::create(*texture, Rect(0, 0, 4, 4), {0.5f, 0.5f});
  sprite->name = "Dot";
  // The image below refers to its sprite by the name "Dot", so the sprite has to be among the
  // assets before the first draw.
  world->engine.assets().add(sprite);
  Camera& camera = world->camera({0, 1, -5}, {0, 1, 0});
  camera.clearFlags = CameraClear::solidColor;
  camera.backgroundColor = Color::black();
  GameObject& canvas = pixelCanvas();
  GameObject& icon = placed("Icon", canvas, Rect(20, 20, 60, 60));
  icon.addComponent<Image>().sprite = "Dot";
  // The group sits on the canvas and not on the icon, so the fade has to reach the image through
  // its parent.
  CanvasGroup& group = canvas.addComponent<CanvasGroup>();
  RgbaImage shown = world->draw();
  EXPECT_EQ(screenPixel(shown, 50, 50), Color::blue());
  group.alpha = 0.5f;
  RgbaImage faded = world->draw();
  // Over a black background the blue channel shows the alpha directly: 1 * 0.5 + 0 * 0.5 = 0.5.
  // The tolerance allows for rounding to 8-bit colour.
  EXPECT_NEAR(screenPixel(faded, 50, 50).b, 0.5f, 0.02f);
  group.alpha = 0;
  EXPECT_EQ(screenPixel(world->draw(), 50, 50), Color::black());
}

}  // namespace
}  // namespace curbside::testing
