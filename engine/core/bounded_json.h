// JSON from outside (feeds, content files, script lines) parsed with its nesting depth checked
// first, so no reader ever recurses once per level of a hostile file.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace curbside {

struct JsonParseResult {
  nlohmann::json value;
  std::string error;     // empty on success; names the byte offset (and path) where it went wrong
  bool tooDeep = false;  // the error is the nesting limit, not the syntax
  bool ok() const { return error.empty(); }
};

// Arrays and objects may nest at most maxDepth deep ("[[1]]" is depth 2). The depth is measured
// on the raw text before anything is parsed, so a deeply nested input costs one linear scan and
// never builds, copies or prints a value; the error names the path to the value that goes past
// the limit ("/objects/0/children/0/..."). Never throws.
JsonParseResult parseBoundedJson(std::string_view text, int maxDepth = 64);

}  // namespace curbside
