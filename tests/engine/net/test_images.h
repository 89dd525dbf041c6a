// Small PNG and JPEG files made in memory for the image tests.
#pragma once

#include <cstdint>
#include <string>

namespace curbside::test {

// Pixel (x, y) of the test pattern, as RGBA bytes.
std::uint32_t patternPixel(int x, int y);
std::string makePng(int width, int height);
std::string makeJpeg(int width, int height);

}  // namespace curbside::test
