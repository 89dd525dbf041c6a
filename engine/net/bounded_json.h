// JSON from outside (feeds, downloaded text) parsed with its nesting depth checked first.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace curbside {

struct JsonParseResult {
  nlohmann::json value;
  std::string error;  // empty on success; names the byte offset where it went wrong
  bool ok() const { return error.empty(); }
};

// Arrays and objects may nest at most maxDepth deep ("[[1]]" is depth 2). The depth is measured
// on the raw text before anything is parsed, so a deeply nested input costs one linear scan and
// never builds, copies or prints a value. Never throws.
JsonParseResult parseBoundedJson(std::string_view text, int maxDepth = 64);

}  // namespace curbside
