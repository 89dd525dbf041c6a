// Keyboard keys the game reads, and their names as scene files and scripts write them.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "engine/scene/named_enum_traits.h"

namespace curbside {

// Values are contiguous from none; kKeyCount bounds per-key tables.
enum class Key {
  none,
  a,
  b,
  c,
  d,
  e,
  f,
  g,
  h,
  i,
  j,
  k,
  l,
  m,
  n,
  o,
  p,
  q,
  r,
  s,
  t,
  u,
  v,
  w,
  x,
  y,
  z,
  digit0,
  digit1,
  digit2,
  digit3,
  digit4,
  digit5,
  digit6,
  digit7,
  digit8,
  digit9,
  upArrow,
  downArrow,
  leftArrow,
  rightArrow,
  leftShift,
  space,
  escape,
  enter,
};
inline constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::enter) + 1;

// "A".."Z", "0".."9", "UpArrow", "DownArrow", "LeftArrow", "RightArrow", "LeftShift", "Space",
// "Escape", "Return" (Key::enter); "None" for none.
std::span<const char* const> enumNames(Key);
// Case-insensitive; nullopt for a name that is not a key ("None" included).
std::optional<Key> keyFromName(std::string_view name);
inline const char* keyName(Key key) {
  return enumName(key);
}

template <>
struct FieldTraits<Key> : NamedEnumTraits<Key> {};

}  // namespace curbside
