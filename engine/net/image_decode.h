// Decoding of downloaded PNG and JPEG images into RGBA pixels, with the size checked first.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace curbside {

struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
};

struct ImageDecodeResult {
  DecodedImage image;
  std::string error;  // empty on success
  bool ok() const { return error.empty(); }
};

// Only PNG and JPEG are read. Their headers are checked here, before the decoder sees a byte, so
// an image that claims to be larger than maxWidth x maxHeight is refused without allocating it.
ImageDecodeResult decodeImage(std::span<const std::uint8_t> bytes, int maxWidth = 1024,
                              int maxHeight = 1024);
ImageDecodeResult decodeImage(std::string_view bytes, int maxWidth = 1024, int maxHeight = 1024);

}  // namespace curbside
