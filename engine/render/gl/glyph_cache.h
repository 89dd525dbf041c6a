// GlyphCache: text through SDL2_ttf. Each glyph is rasterised once per font, style and pixel
// size into a shared atlas texture; after that, measuring and laying out a text allocates
// nothing.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/rect.h"
#include "engine/render/gl/gl_handles.h"
#include "engine/ui/graphic.h"

typedef struct _TTF_Font TTF_Font;

namespace curbside::gl {

struct FontFiles {
  std::filesystem::path regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::filesystem::path bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
};

// One glyph on screen: pixels with y up, and where it lies in its atlas page.
struct GlyphQuad {
  float x0, y0, x1, y1;
  float u0, v0, u1, v1;
  GLuint texture;
};

class GlyphCache {
 public:
  static constexpr int kPageSize = 1024;
  static constexpr int kMaxPixels = 400;

  // Reads both font files; nothing, with error naming the file, when one cannot be used.
  static std::unique_ptr<GlyphCache> create(const FontFiles& files, std::string& error);
  ~GlyphCache();
  GlyphCache(const GlyphCache&) = delete;
  GlyphCache& operator=(const GlyphCache&) = delete;

  // Width of the widest line and the height of all lines, in pixels at that size.
  Vector2 measure(std::string_view text, int pixels, FontStyle style);
  // Appends a quad per visible glyph, the block of lines aligned in box (pixels, y up).
  void layout(std::string_view text, int pixels, FontStyle style, const Rect& box,
              TextAnchor alignment, std::vector<GlyphQuad>& out);

  std::uint64_t glyphsRasterised() const { return rasterised_; }
  std::size_t pageCount() const { return pages_.size(); }

 private:
  struct Glyph {
    bool known = false;       // metrics read
    bool rasterised = false;  // in an atlas (or empty)
    float advance = 0;
    int minX = 0;
    int offsetX = 0, top = 0, width = 0, height = 0;  // bitmap, relative to pen and baseline
    GLuint texture = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  };
  struct Face {
    TTF_Font* font = nullptr;
    int ascent = 0, lineSkip = 0;
    std::array<Glyph, 128> ascii;
    std::unordered_map<char32_t, Glyph> others;
  };
  struct Page {
    TextureName texture;
    int shelfX = 0, shelfY = 0, shelfHeight = 0;
  };

  GlyphCache() = default;
  Face* face(int pixels, FontStyle style);
  Glyph& glyph(Face& face, char32_t ch);
  void rasterise(Face& face, Glyph& g, char32_t ch);
  float lineWidth(Face& face, std::string_view line);

  std::vector<std::uint8_t> regular_, bold_;
  std::unordered_map<int, std::unique_ptr<Face>> faces_;
  std::vector<Page> pages_;
  std::vector<std::uint8_t> scratch_;
  std::uint64_t rasterised_ = 0;
};

// The next code point of UTF-8 text from position i (advanced past it); U+FFFD for bytes that
// do not form one.
char32_t nextCodePoint(std::string_view text, std::size_t& i);

}  // namespace curbside::gl
