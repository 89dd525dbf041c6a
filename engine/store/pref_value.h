// The three kinds of value a preference holds, and how log lines and the file name them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <variant>

namespace curbside {

// Index order is the type order: 0 int, 1 float, 2 string.
using PrefValue = std::variant<std::int32_t, float, std::string>;

// "int", "float" or "string": the word in log lines and in the file's type column.
constexpr std::string_view prefTypeName(std::size_t index) {
  constexpr std::string_view kNames[] = {"int", "float", "string"};
  return index < 3 ? kNames[index] : "unknown";
}
inline std::string_view prefTypeName(const PrefValue& value) {
  return prefTypeName(value.index());
}

// A key in double quotes for a log line; control characters are escaped, so a key read from a
// damaged file cannot break the line.
inline std::string quotedKey(std::string_view key) {
  std::string out = "\"";
  for (unsigned char c : key) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace curbside
