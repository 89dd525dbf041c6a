// The id an animator parameter is known by, derived from its name.
#pragma once

#include <cstdint>
#include <string_view>

namespace curbside {

// 32-bit FNV-1a of the name's bytes: stable across runs, builds and platforms, and cheap enough
// to compute at compile time.
constexpr int animatorStringToHash(std::string_view name) {
  std::uint32_t hash = 2166136261u;
  for (char c : name) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 16777619u;
  }
  return static_cast<int>(hash);
}

}  // namespace curbside
