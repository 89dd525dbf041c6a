// Images and texts: fill clamping, text measuring and best fit.
#include "engine/ui/graphic.h"

#include <array>
#include <cmath>
#include <string_view>

#include "engine/scene/game_object.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_system.h"

namespace curbside {

// Keeps an image's fill within range, and measures text to choose its font size. Text sizes all go
// through Text::measure, which prefers the measure installed in the current UiSystem and otherwise
// falls back on the character-width estimate. Best fit calls it repeatedly, in units, for a box
// that effectiveFontSize derives from the object's placement on screen.
std::span<const char* const> enumNames(FillMethod) {
  static constexpr std::array<const char*, 3> kNames = {"Horizontal", "Vertical", "Radial360"};
  return kNames;
}

std::span<const char* const> enumNames(FontStyle) {
  static constexpr std::array<const char*, 4> kNames = {"Normal", "Bold", "Italic",
                                                        "BoldAndItalic"};
  return kNames;
}

void Graphic::reflect(TypeInfo<Graphic>& t) {
  t.field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);
}

namespace {
float clampFill(float amount) {
  // Not-a-number fails every comparison, so it is tested for before clamping.
  return std::isnan(amount) ? 0.0f : clamp01(amount);
}
}  // namespace

// Stored values come from scene files unclamped too, so reading clamps as well.
float Image::fillAmount() const {
  return clampFill(fillAmount_);
}

void Image::setFillAmount(float amount) {
  fillAmount_ = clampFill(amount);
}

void Image::reflect(TypeInfo<Image>& t) {
  t.inherits<Graphic>();
  t.field("sprite", &Image::sprite)
      .field("fillMethod", &Image::fillMethod)
      .field("fillAmount", &Image::fillAmount_)
      .field("fillOrigin", &Image::fillOrigin)
      .field("fillClockwise", &Image::fillClockwise)
      .field("preserveAspect", &Image::preserveAspect);
  t.operation("setFillAmount", &Image::setFillAmount).operation("setSprite", &Image::setSprite);
}

Vector2 estimateTextSize(std::string_view text, int fontSize, FontStyle style) {
  if (text.empty()) return {0, 0};
  constexpr std::string_view kNarrow = "il.,:;'!| ", kWide = "mwMW@";
  float em = static_cast<float>(fontSize);
  float widest = 0, line = 0;
  int lines = 1;
  for (char ch : text) {
    // Only the first byte of a multi-byte character adds width, so a two-byte letter counts once,
    // at 0.55.
    if ((static_cast<unsigned char>(ch) & 0xC0) == 0x80) continue;  // inside a UTF-8 sequence
    if (ch == '\n') {
      widest = std::max(widest, line);
      line = 0;
      // A trailing newline therefore still adds an empty line to the height.
      ++lines;
      continue;
    }
    float width = kNarrow.find(ch) != std::string_view::npos ? 0.3f
                  : kWide.find(ch) != std::string_view::npos ? 0.85f
                                                             : 0.55f;
    line += width * em;
  }
  // The last line has no newline to close it, so it is compared here.
  widest = std::max(widest, line);
  if (style == FontStyle::bold || style == FontStyle::boldAndItalic) widest *= 1.05f;
  // "Hi" at size 20 in the normal style is (0.55 + 0.3) * 20 = 17 wide and 23 high.
  return {widest, lines * 1.15f * em};
}

Vector2 Text::measure(int size) const {
  if (UiSystem* ui = UiSystem::current(); ui && ui->textMeasure()) {
    return ui->textMeasure()(text, size, fontStyle);
  }
  return estimateTextSize(text, size, fontStyle);
}

Vector2 Text::preferredSize() const {
  return measure(fontSize);
}

int Text::fontSizeToFit(Vector2 box) const {
  if (!bestFit) return fontSize;
  // Raising the limits keeps the range valid: sizes start at 1 or more, and a maxSize below
  // minSize counts as minSize.
  int smallest = std::max(1, minSize), largest = std::max(smallest, maxSize);
  constexpr float kSlack = 0.01f;
  // Walks down from the largest size and stops at the first that fits, at the cost of one
  // measurement per step. The smallest size is returned unmeasured, so the text may still overflow
  // the box.
  for (int size = largest; size > smallest; --size) {
    Vector2 needed = measure(size);
    if (needed.x <= box.x + kSlack && needed.y <= box.y + kSlack) return size;
  }
  return smallest;
}

int Text::effectiveFontSize() const {
  if (!bestFit) return fontSize;
  UiPlacement placed = placementOf(gameObject());
  // The placement is in pixels but measuring is in units, so the scale is divided out; a zero
  // scale gives a zero extent instead of a division by zero.
  Vector2 box{placed.scale.x != 0 ? placed.rect.width / placed.scale.x : 0,
              placed.scale.y != 0 ? placed.rect.height / placed.scale.y : 0};
  return fontSizeToFit(box);
}

void Text::reflect(TypeInfo<Text>& t) {
  t.inherits<Graphic>();
  t.field("text", &Text::text)
      .field("font", &Text::font)
      .field("fontSize", &Text::fontSize)
      .field("fontStyle", &Text::fontStyle)
      .field("alignment", &Text::alignment)
      .field("bestFit", &Text::bestFit)
      .field("minSize", &Text::minSize)
      .field("maxSize", &Text::maxSize);
  t.operation("setText", &Text::setText);
}

}  // namespace curbside
