// Graphic, what the renderer draws and the pointer hits, and its two kinds: Image and Text.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/color.h"
#include "engine/ui/rect_transform.h"

namespace curbside {

class Graphic : public Behaviour {
 public:
  Color color = Color::white();
  // Catches the pointer inside its rectangle; off for decoration that must not block.
  bool raycastTarget = true;

  static void reflect(TypeInfo<Graphic>& t);

 protected:
  Graphic() = default;
};

enum class FillMethod { horizontal, vertical, radial360 };
std::span<const char* const> enumNames(FillMethod);
template <>
struct FieldTraits<FillMethod> : NamedEnumTraits<FillMethod> {};

// A sprite drawn over the rectangle, tinted, partly filled when fillAmount is below 1. Sprites
// are named; the renderer resolves the name to a texture region.
class Image : public Graphic {
 public:
  std::string sprite;
  FillMethod fillMethod = FillMethod::horizontal;
  // horizontal: 0 fills from the left, 1 from the right; vertical: 0 from the bottom, 1 from
  // the top; radial360: 0 bottom, 1 right, 2 top, 3 left.
  int fillOrigin = 0;
  bool fillClockwise = true;  // radial360
  bool preserveAspect = false;

  // 0..1; every write is clamped (not-a-number reads as 0).
  float fillAmount() const;
  void setFillAmount(float amount);
  void setSprite(const std::string& name) { sprite = name; }

  static void reflect(TypeInfo<Image>& t);

 private:
  float fillAmount_ = 1;
};

enum class FontStyle { normal, bold, italic, boldAndItalic };
std::span<const char* const> enumNames(FontStyle);
template <>
struct FieldTraits<FontStyle> : NamedEnumTraits<FontStyle> {};

// The size of a text in units at a font size; the renderer may install one that knows its fonts.
using TextMeasure = std::function<Vector2(std::string_view text, int fontSize, FontStyle style)>;
// Without a renderer: each character (UTF-8 code point) 0.55 of the font size wide, narrow ones
// ("il.,:;'!|" and space) 0.3, wide ones ("mwMW@") 0.85; lines 1.15 of the font size apart.
Vector2 estimateTextSize(std::string_view text, int fontSize, FontStyle style);

class Text : public Graphic {
 public:
  Text() { color = Color(0.196f, 0.196f, 0.196f); }

  std::string text;
  std::string font;  // empty: the renderer's default font
  int fontSize = 14;
  FontStyle fontStyle = FontStyle::normal;
  TextAnchor alignment = TextAnchor::upperLeft;
  // Shrinks or grows the font between the two sizes to the largest that fits the rectangle.
  bool bestFit = false;
  int minSize = 10;
  int maxSize = 40;

  void setText(const std::string& value) { text = value; }
  // The size the text needs at its font size, in units (the installed measure, or the estimate).
  Vector2 preferredSize() const;
  Vector2 measure(int size) const;
  // The font size to draw with in a box of that size (in units): fontSize, or the best fit.
  int fontSizeToFit(Vector2 box) const;
  int effectiveFontSize() const;

  static void reflect(TypeInfo<Text>& t);
};

}  // namespace curbside
