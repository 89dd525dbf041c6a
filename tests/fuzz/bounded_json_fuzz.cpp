// libFuzzer target: parseBoundedJson never throws, never accepts nesting past its limit, and
// whatever it accepts can be printed again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/bounded_json.h"

namespace {

int depthOf(const nlohmann::json& value) {
  if (!value.is_structured()) return 0;
  int deepest = 0;
  for (const auto& item : value) deepest = std::max(deepest, depthOf(item));
  return deepest + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks a small limit, so the fuzzer meets it often.
  const int maxDepth = data[0] % 8;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto result = curbside::parseBoundedJson(text, maxDepth);
  if (!result.ok()) {
    if (!result.value.is_null()) __builtin_trap();
    return 0;
  }
  if (depthOf(result.value) > maxDepth) __builtin_trap();
  try {
    (void)result.value.dump();
  } catch (...) {
    __builtin_trap();
  }
  return 0;
}
