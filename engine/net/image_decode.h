// Decoding of downloaded PNG and JPEG images into RGBA pixels, with the size checked first.
#pragma once

#include <atomic>
#include <chrono>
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

// What one decode may spend. A progressive JPEG can repeat its scans tens of thousands of times
// in a few hundred kilobytes, each one a pass over the whole image, so scans are counted and the
// clock is read while libjpeg works; either limit, or `cancel` turning true, stops it at once.
struct ImageDecodeBudget {
  int maxScans = 100;
  std::chrono::milliseconds maxTime{500};
  const std::atomic<bool>* cancel = nullptr;
};

// Only PNG and JPEG are read. Their headers are checked here, before the decoder sees a byte, so
// an image that claims to be larger than maxWidth x maxHeight is refused without allocating it.
// Decoder messages end up in the error text, never on stderr. Safe to call from any thread.
ImageDecodeResult decodeImage(std::span<const std::uint8_t> bytes, int maxWidth = 1024,
                              int maxHeight = 1024, const ImageDecodeBudget& budget = {});
ImageDecodeResult decodeImage(std::string_view bytes, int maxWidth = 1024, int maxHeight = 1024,
                              const ImageDecodeBudget& budget = {});

}  // namespace curbside
