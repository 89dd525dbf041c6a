// libFuzzer target: decodeImage on arbitrary bytes gives a bounded RGBA image or an error text.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/net/image_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Small limits keep each run fast and put the size check in the fuzzer's reach.
  const auto result = curbside::decodeImage(std::span(data, size), 64, 64);
  if (!result.ok()) {
    if (!result.image.rgba.empty()) __builtin_trap();
    return 0;
  }
  const auto& image = result.image;
  if (image.width < 1 || image.height < 1 || image.width > 64 || image.height > 64)
    __builtin_trap();
  if (image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) __builtin_trap();
  return 0;
}
