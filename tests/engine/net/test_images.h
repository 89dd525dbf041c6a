// Small PNG and JPEG files made in memory for the image tests.
#pragma once

#include <cstdint>
#include <string>

namespace curbside::test {

// Pixel (x, y) of the test pattern, as RGBA bytes.
std::uint32_t patternPixel(int x, int y);
std::string makePng(int width, int height);
std::string makeJpeg(int width, int height);
// A grey progressive JPEG (at most 1024 x 1024) whose one AC scan is repeated `scans` times:
// each repeat is 12 bytes and costs the decoder a pass over every block of the image.
std::string makeManyScanJpeg(int width, int height, int scans);

}  // namespace curbside::test
