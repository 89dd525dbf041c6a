// Encodes the test pattern with SDL2_image into PNG or JPEG bytes.
#include "tests/engine/net/test_images.h"

#include <SDL.h>
#include <SDL_image.h>

#include <stdexcept>

namespace curbside::test {
namespace {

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
  std::string buffer(static_cast<std::size_t>(width) * height * 4 + 4096, '\0');
  SDL_RWops* rw = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
  const int failed = png ? IMG_SavePNG_RW(surface, rw, 0) : IMG_SaveJPG_RW(surface, rw, 0, 90);
  const Sint64 size = SDL_RWtell(rw);
  SDL_RWclose(rw);
  SDL_FreeSurface(surface);
  if (failed || size <= 0) throw std::runtime_error("test image could not be encoded");
  buffer.resize(static_cast<std::size_t>(size));
  return buffer;
}

}  // namespace

std::uint32_t patternPixel(int x, int y) {
  const auto red = static_cast<std::uint32_t>(40 * x) & 0xFF;
  const auto green = static_cast<std::uint32_t>(90 * y) & 0xFF;
  return (red << 24) | (green << 16) | (0x7Fu << 8) | (x == y ? 0x80u : 0xFFu);
}

std::string makePng(int width, int height) {
  return encode(width, height, true);
}
std::string makeJpeg(int width, int height) {
  return encode(width, height, false);
}

}  // namespace curbside::test
