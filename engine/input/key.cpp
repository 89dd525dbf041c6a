// Key names.
#include "engine/input/key.h"

#include <array>

#include "engine/core/strings.h"

namespace curbside {
namespace {

// Indexed by the value of Key, so the order must follow the enum: Key::digit0 is 27 and entry 27
// is "0". A name left out still compiles, but shifts the later ones and leaves a null at the end.
constexpr std::array<const char*, kKeyCount> kKeyNames = {
    "None",       "A",         "B",     "C",      "D",     "E",       "F",         "G",
    "H",          "I",         "J",     "K",      "L",     "M",       "N",         "O",
    "P",          "Q",         "R",     "S",      "T",     "U",       "V",         "W",
    "X",          "Y",         "Z",     "0",      "1",     "2",       "3",         "4",
    "5",          "6",         "7",     "8",      "9",     "UpArrow", "DownArrow", "LeftArrow",
    "RightArrow", "LeftShift", "Space", "Escape", "Return"};

}  // namespace

std::span<const char* const> enumNames(Key) {
  return kKeyNames;
}

std::optional<Key> keyFromName(std::string_view name) {
  std::string lower = toLower(name);
  // Starts at 1 to pass over "None". The index is itself the key's value: "ESCAPE" matches at 43,
  // which is Key::escape.
  for (std::size_t i = 1; i < kKeyNames.size(); ++i) {
    if (lower == toLower(kKeyNames[i])) return static_cast<Key>(i);
  }
  return std::nullopt;
}

}  // namespace curbside
