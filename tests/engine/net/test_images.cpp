// Encodes the test pattern with SDL2_image into PNG or JPEG bytes.
#include "tests/engine/net/test_images.h"

#include <SDL.h>
#include <SDL_image.h>

#include <stdexcept>

namespace curbside::test {
namespace {

// Makes image bytes in memory in two ways. encode() paints patternPixel() into an RGBA surface and
// has SDL2_image write it as PNG or JPEG, throwing when the surface or the encoding fails;
// makeManyScanJpeg() puts a JPEG together marker by marker without a library. Tests can compare
// decoded pixels with patternPixel() too, so drawing and checking share one formula.
std::string encode(int width, int height, bool png) {
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) throw std::runtime_error(SDL_GetError());
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch;
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = patternPixel(x, y);
      row[x * 4 + 0] = static_cast<std::uint8_t>(p >> 24);
      row[x * 4 + 1] = static_cast<std::uint8_t>(p >> 16);
      row[x * 4 + 2] = static_cast<std::uint8_t>(p >> 8);
      row[x * 4 + 3] = static_cast<std::uint8_t>(p);
    }
  }
  // A memory stream cannot grow, so room is set aside for the raw pixels plus 4096 bytes: 24 +
  // 4096 for a 3 x 2 image.
  std::string buffer(static_cast<std::size_t>(width) * height * 4 + 4096, '\0');
  SDL_RWops* rw = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
  const int failed = png ? IMG_SavePNG_RW(surface, rw, 0) : IMG_SaveJPG_RW(surface, rw, 0, 90);
  // The write position is the encoded length, so it is read before the stream closes; the 0 passed
  // to the save call keeps the stream open until then.
  const Sint64 size = SDL_RWtell(rw);
  SDL_RWclose(rw);
  SDL_FreeSurface(surface);
  if (failed || size <= 0) throw std::runtime_error("test image could not be encoded");
  buffer.resize(static_cast<std::size_t>(size));
  return buffer;
}

}  // namespace

std::uint32_t patternPixel(int x, int y) {
  // Both channels wrap at 256. Pixel (2, 1) is 0x505A7FFF; only the diagonal is half transparent.
  const auto red = static_cast<std::uint32_t>(40 * x) & 0xFF;
  const auto green = static_cast<std::uint32_t>(90 * y) & 0xFF;
  return (red << 24) | (green << 16) | (0x7Fu << 8) | (x == y ? 0x80u : 0xFFu);
}

std::string makeManyScanJpeg(int width, int height, int scans) {
  auto be16 = [](int v) { return std::string{char(v >> 8), char(v & 0xFF)}; };
  auto segment = [&](const char* marker, const std::string& body) {
    // The length counts its own two bytes but not the marker.
    return std::string(marker, 2) + be16(static_cast<int>(body.size()) + 2) + body;
  };
  // One Huffman code of one bit per table: DC difference 0, and an end-of-band run of 2^14
  // blocks, which covers every block of a 1024 x 1024 image.
  auto table = [](char classAndId, char symbol) {
    std::string counts(16, '\0');
    counts[0] = 1;
    return std::string(1, classAndId) + counts + symbol;
  };
  const int blocks = ((width + 7) / 8) * ((height + 7) / 8);
  std::string out = "\xFF\xD8";
  out += segment("\xFF\xDB", std::string(1, '\0') + std::string(64, '\x01'));
  out +=
      segment("\xFF\xC2", "\x08" + be16(height) + be16(width) + std::string("\x01\x01\x11\x00", 4));
  out += segment("\xFF\xC4", table('\x00', '\x00') + table('\x10', '\xE0'));
  // The DC scan: a zero bit per block, padded with ones.
  std::string dc((blocks + 7) / 8, '\0');
  // With 10 blocks the second byte holds two code bits and six ones, 0x3F.
  if (blocks % 8) dc.back() = static_cast<char>((1 << (8 - blocks % 8)) - 1);
  out += segment("\xFF\xDA", std::string("\x01\x01\x00\x00\x00\x00", 6)) + dc;
  // One zero bit for the code, 14 zero bits for the run's extra length and one padding bit make
  // the bytes 00 01.
  const std::string ac =
      segment("\xFF\xDA", std::string("\x01\x01\x00\x01\x3F\x00", 6)) + std::string("\x00\x01", 2);
  for (int i = 0; i < scans; ++i) out += ac;
  return out + "\xFF\xD9";
}

std::string makePng(int width, int height) {
  return encode(width, height, true);
}
std::string makeJpeg(int width, int height) {
  return encode(width, height, false);
}

}  // namespace curbside::test
