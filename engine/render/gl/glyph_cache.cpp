// Font faces per size, glyph rasterising into atlas pages, and line layout.
#include "engine/render/gl/glyph_cache.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace curbside::gl {
namespace {

// Turns strings into positioned, textured quads, reading font files into memory and opening a face
// from them for a given size and style on first use. Measuring needs only glyph metrics; layout
// also draws a glyph into an atlas page the first time it meets it, then reuses the stored
// rectangle. Faces, glyph records and pages are shared by later calls and kept until the cache is
// destroyed. The font bytes must stay put while faces are open, and layout needs a current OpenGL
// context because it may create or fill textures.
bool readFile(const std::filesystem::path& path, std::vector<std::uint8_t>& out,
              std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "font " + path.string() + " cannot be read";
    return false;
  }
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (out.empty()) {
    error = "font " + path.string() + " is empty";
    return false;
  }
  return true;
}

#ifdef __EMSCRIPTEN__
// WebGL 2 has no texture swizzle: the pages hold white ink and its coverage as two channels.
constexpr GLint kGlyphInternalFormat = GL_LUMINANCE_ALPHA;
constexpr GLenum kGlyphFormat = GL_LUMINANCE_ALPHA;
constexpr std::size_t kGlyphTexelBytes = 2;
#else
// One byte of coverage per texel; the swizzle set when a page is created makes it read as white
// with that alpha.
constexpr GLint kGlyphInternalFormat = GL_R8;
constexpr GLenum kGlyphFormat = GL_RED;
constexpr std::size_t kGlyphTexelBytes = 1;
#endif

bool isBold(FontStyle s) {
  return s == FontStyle::bold || s == FontStyle::boldAndItalic;
}
bool isItalic(FontStyle s) {
  return s == FontStyle::italic || s == FontStyle::boldAndItalic;
}

}  // namespace

// Decodes strictly and moves i by at least one byte, so a caller's loop ends even on malformed
// text. Needs i < text.size().
char32_t nextCodePoint(std::string_view text, std::size_t& i) {
  constexpr char32_t kReplacement = 0xFFFD;
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char first = byte(i++);
  if (first < 0x80) return first;
  // 0xC0 and 0xC1 could only start overlong two-byte forms, so they fall to -1 along with stray
  // continuation bytes. 0xF5 and above land in the two-byte branch here and are turned away on the
  // next line.
  int extra = first >= 0xF0 && first < 0xF5 ? 3 : first >= 0xE0 ? 2 : first >= 0xC2 ? 1 : -1;
  if (extra < 0 || first >= 0xF5) return kReplacement;
  // Keeps the lead byte's payload: 0xE2 has extra = 2, the mask is 0x0F and cp starts as 2. With
  // 0x82 0xAC after it, cp becomes 0x82 and then 0x20AC.
  char32_t cp = first & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The offending byte is not consumed, so decoding resumes there: 0xE2 followed by 'A' gives
    // U+FFFD and then 'A'.
    if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return kReplacement;
    cp = (cp << 6) | (byte(i++) & 0x3F);
  }
  bool overlong = (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
  if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  return cp;
}

std::unique_ptr<GlyphCache> GlyphCache::create(const FontFiles& files, std::string& error) {
  if (!TTF_WasInit() && TTF_Init() != 0) {
    error = std::string("the font library does not start: ") + TTF_GetError();
    return nullptr;
  }
  std::unique_ptr<GlyphCache> cache(new GlyphCache());
  if (!readFile(files.regular, cache->regular_, error) ||
      !readFile(files.bold, cache->bold_, error))
    return nullptr;
  // Opening one face proves the file is a font before any text needs it.
  if (!cache->face(16, FontStyle::normal) || !cache->face(16, FontStyle::bold)) {
    // A face that fails to open is not stored, so asking for the regular one again tells which
    // file to name: if it opens, the bold file is at fault.
    error = "font " + (cache->face(16, FontStyle::normal) ? files.bold : files.regular).string() +
            " is not a font SDL_ttf can read: " + TTF_GetError();
    return nullptr;
  }
  return cache;
}

// Fonts read from regular_ and bold_ while open, so they are closed here, before those members are
// destroyed.
GlyphCache::~GlyphCache() {
  for (auto& [key, face] : faces_)
    if (face->font) TTF_CloseFont(face->font);
}

// Finds or opens the face for a size and style. Returns null when the font cannot be opened, and
// stores nothing then, so a later call tries again.
GlyphCache::Face* GlyphCache::face(int pixels, FontStyle style) {
  pixels = std::clamp(pixels, 1, kMaxPixels);
  // Sizes are clamped to 400, below the step of 1024, so two styles can never share a key: style
  // value 1 at 16 pixels gives 1040.
  int key = static_cast<int>(style) * 1024 + pixels;
  if (auto it = faces_.find(key); it != faces_.end()) return it->second.get();
  const std::vector<std::uint8_t>& bytes = isBold(style) ? bold_ : regular_;
  // SDL does not copy this memory, so the vectors must not be resized or freed while a face is
  // open.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // The 1 hands rw to SDL_ttf, which closes it, also when opening fails.
  TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, pixels) : nullptr;
  if (!font) return nullptr;
  if (isItalic(style)) TTF_SetFontStyle(font, TTF_STYLE_ITALIC);
  auto f = std::make_unique<Face>();
  f->font = font;
  f->ascent = TTF_FontAscent(font);
  f->lineSkip = TTF_FontLineSkip(font);
  return faces_.emplace(key, std::move(f)).first->second.get();
}

GlyphCache::Glyph& GlyphCache::glyph(Face& face, char32_t ch) {
  // References into both containers stay valid as more glyphs are added, since unordered_map does
  // not move its elements on a rehash.
  Glyph& g = ch < 128 ? face.ascii[ch] : face.others[ch];
  if (!g.known) {
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (TTF_GlyphMetrics32(face.font, ch, &minX, &maxX, &minY, &maxY, &advance) == 0) {
      g.advance = static_cast<float>(advance);
      g.minX = minX;
    }
    // Set even when the metrics fail, so such a glyph keeps an advance of 0 and is not asked for
    // again.
    g.known = true;
  }
  return g;
}

void GlyphCache::rasterise(Face& face, Glyph& g, char32_t ch) {
  // Set before anything can fail: a glyph that cannot be rendered, or has no ink, keeps width 0,
  // and layout skips its quad without trying again.
  g.rasterised = true;
  ++rasterised_;
  SDL_Surface* rendered = TTF_RenderGlyph32_Blended(face.font, ch, SDL_Color{255, 255, 255, 255});
  if (!rendered) return;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(rendered);
  if (!s) return;
  // Trim to the inked pixels, so atlas space holds only what shows.
  auto alphaAt = [&](int x, int y) {
    auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
    return static_cast<std::uint8_t>(reinterpret_cast<const std::uint32_t*>(row)[x] >> 24);
  };
  int left = s->w, right = -1, top = s->h, bottom = -1;
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x)
      if (alphaAt(x, y)) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  // With no inked pixel, as for a space, right stays -1 and no atlas room is taken.
  if (right >= left) {
    int w = right - left + 1, h = bottom - top + 1;
    constexpr int kPad = 1;
    // Glyphs fill shelves from left to right. When the row is full, a new shelf starts below the
    // tallest glyph of the old one: shelfY 0 and height 20 give 21.
    if (pages_.empty() || pages_.back().shelfX + w + kPad > kPageSize) {
      if (!pages_.empty()) {
        Page& p = pages_.back();
        p.shelfY += p.shelfHeight + kPad;
        p.shelfX = 0;
        p.shelfHeight = 0;
      }
    }
    if (pages_.empty() || pages_.back().shelfY + h + kPad > kPageSize) {
      Page page;
      page.texture = makeTexture();
      glBindTexture(GL_TEXTURE_2D, page.texture.get());
      // Cleared texels keep the one-texel gaps between glyphs empty, so linear filtering does not
      // pick up stray ink there.
      std::vector<std::uint8_t> zeros(
          static_cast<std::size_t>(kPageSize) * kPageSize * kGlyphTexelBytes, 0);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, kGlyphInternalFormat, kPageSize, kPageSize, 0, kGlyphFormat,
                   GL_UNSIGNED_BYTE, zeros.data());
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
#ifndef __EMSCRIPTEN__
      // White ink whose coverage is the alpha, so texts share the images' shader.
      const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
      glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
#endif
      pages_.push_back(std::move(page));
    }
    Page& page = pages_.back();
    int ax = page.shelfX, ay = page.shelfY;
    if (w <= kPageSize && h <= kPageSize) {
      scratch_.resize(static_cast<std::size_t>(w) * h * kGlyphTexelBytes);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          std::uint8_t* texel =
              scratch_.data() + (static_cast<std::size_t>(y) * w + x) * kGlyphTexelBytes;
          texel[kGlyphTexelBytes - 1] = alphaAt(left + x, top + y);
          if (kGlyphTexelBytes == 2) texel[0] = 255;
        }
      glBindTexture(GL_TEXTURE_2D, page.texture.get());
      // Rows are tightly packed; the default alignment of 4 would misread a one-byte-per-texel
      // glyph 5 pixels wide.
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexSubImage2D(GL_TEXTURE_2D, 0, ax, ay, w, h, kGlyphFormat, GL_UNSIGNED_BYTE,
                      scratch_.data());
      page.shelfX += w + kPad;
      page.shelfHeight = std::max(page.shelfHeight, h);
      // The bitmap's left edge sits at the pen when the glyph starts inside its box.
      int penInSurface = std::max(0, -g.minX);
      // With minX = -2 the pen is at column 2 of the surface, so ink from column 0 gets offset -2.
      // With minX = 3 the pen is at column 0 and ink from column 3 gets offset 3.
      g.offsetX = left - penInSurface;
      // Distance from the baseline up to the top of the ink: ascent 15 with 4 blank rows above
      // gives 11.
      g.top = face.ascent - top;
      g.width = w;
      g.height = h;
      g.texture = page.texture.get();
      constexpr float kSize = kPageSize;
      g.u0 = ax / kSize;
      g.u1 = (ax + w) / kSize;
      g.v0 = ay / kSize;
      g.v1 = (ay + h) / kSize;
    }
  }
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
}

// Adds advances and kerning exactly as layout moves its pen; the two must stay in step or aligned
// lines will drift.
float GlyphCache::lineWidth(Face& f, std::string_view line) {
  float width = 0;
  char32_t previous = 0;
  for (std::size_t i = 0; i < line.size();) {
    char32_t ch = nextCodePoint(line, i);
    if (previous) width += static_cast<float>(TTF_GetFontKerningSizeGlyphs32(f.font, previous, ch));
    width += glyph(f, ch).advance;
    previous = ch;
  }
  return width;
}

Vector2 GlyphCache::measure(std::string_view text, int pixels, FontStyle style) {
  Face* f = face(pixels, style);
  if (!f || text.empty()) return {0, 0};
  float widest = 0;
  int lines = 0;
  // The <= counts the empty line after a trailing newline: "a\n" measures two lines. Without a
  // newline, find returns npos and min cuts it to the text's end.
  for (std::size_t start = 0; start <= text.size(); ++lines) {
    std::size_t end = std::min(text.find('\n', start), text.size());
    widest = std::max(widest, lineWidth(*f, text.substr(start, end - start)));
    start = end + 1;
  }
  return {widest, static_cast<float>(lines * f->lineSkip)};
}

void GlyphCache::layout(std::string_view text, int pixels, FontStyle style, const Rect& box,
                        TextAnchor alignment, std::vector<GlyphQuad>& out) {
  Face* f = face(pixels, style);
  if (!f || text.empty()) return;
  Vector2 size = measure(text, pixels, style);
  Vector2 fraction = alignmentFraction(alignment);
  // The fraction shares out the spare height from the top: a box 100 high from y = 0, a block of
  // 40 and a fraction of 0.5 put the top at 70.
  float blockTop = box.yMax() - (box.height - size.y) * fraction.y;
  // Whole-pixel baselines and pens, with whole advances after them, keep atlas texels on screen
  // pixels, so linear filtering does not blur the text.
  float baseline = std::round(blockTop - static_cast<float>(f->ascent));
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    float pen = std::round(box.x + (box.width - lineWidth(*f, line)) * fraction.x);
    char32_t previous = 0;
    for (std::size_t i = 0; i < line.size();) {
      char32_t ch = nextCodePoint(line, i);
      if (previous)
        pen += static_cast<float>(TTF_GetFontKerningSizeGlyphs32(f->font, previous, ch));
      Glyph& g = glyph(*f, ch);
      if (!g.rasterised) rasterise(*f, g, ch);
      if (g.width > 0) {
        float x0 = pen + static_cast<float>(g.offsetX), y1 = baseline + static_cast<float>(g.top);
        // Glyph rows were uploaded top first, so v0 belongs to the upper edge; y points up here,
        // hence v1 goes with the lower y.
        out.push_back({x0, y1 - static_cast<float>(g.height), x0 + static_cast<float>(g.width), y1,
                       g.u0, g.v1, g.u1, g.v0, g.texture});
      }
      pen += g.advance;
      previous = ch;
    }
    baseline -= static_cast<float>(f->lineSkip);
    start = end + 1;
  }
}

}  // namespace curbside::gl
