// Scene-file reading for enums that have names: "MiddleCenter" or "middleCenter" as well as 4.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "engine/core/strings.h"
#include "engine/scene/field_traits.h"

namespace curbside {

// An enum E with values 0..N-1 opts in with
//   inline std::span<const char* const> enumNames(E) { ... }   (found by argument lookup)
//   template <> struct FieldTraits<E> : NamedEnumTraits<E> {};
template <class E>
struct NamedEnumTraits {
  static const char* label() { return "enum"; }

  static void decode(const nlohmann::json& j, E& value, LoadContext& ctx) {
    std::span<const char* const> names = enumNames(E{});
    if (j.is_string()) {
      std::string text = j.get<std::string>();
      for (std::size_t i = 0; i < names.size(); ++i) {
        if (toLower(text) == toLower(names[i])) {
          value = static_cast<E>(i);
          return;
        }
      }
      ctx.error("expected one of " + list(names) + ", found " + describeJson(j));
    } else if (j.is_number_integer() && j.get<long long>() >= 0 &&
               j.get<long long>() < static_cast<long long>(names.size())) {
      value = static_cast<E>(j.get<int>());
    } else {
      ctx.error("expected one of " + list(names) + " (or 0.." + std::to_string(names.size() - 1) +
                "), found " + describeJson(j));
    }
  }
  static void remap(E&, const RemapTable&) {}

 private:
  static std::string list(std::span<const char* const> names) {
    std::string out;
    for (const char* name : names) {
      if (!out.empty()) out += ", ";
      out += name;
    }
    return out;
  }
};

// The name of a value, or "?" outside the table.
template <class E>
const char* enumName(E value) {
  std::span<const char* const> names = enumNames(E{});
  auto i = static_cast<std::size_t>(value);
  return i < names.size() ? names[i] : "?";
}

}  // namespace curbside
