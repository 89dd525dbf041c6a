// Splitting JSON text into the spans of its values without building anything: for large content
// files whose parts are read one at a time, on first use.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace curbside {

// A value's text: bytes [begin, end) of the whole.
struct JsonSpan {
  std::size_t begin = 0, end = 0;
  std::string_view in(std::string_view text) const { return text.substr(begin, end - begin); }
};

// One member of an object: its key as written between the quotes, and its value's span.
struct JsonMemberSpan {
  std::string_view key;
  JsonSpan value;
};

// The scan is exact about strings (escapes included), brackets and the separators between the
// members or elements it returns; numbers and literals inside a span are only delimited, so the
// text of a span is checked when it is parsed. Each returns nothing where the text does not
// split: the caller then parses the whole to find out why. Nesting past maxDepth, counted from
// the value scanned, does not split either.

// The text's one value, between whitespace and an optional UTF-8 byte order mark.
std::optional<JsonSpan> jsonRootSpan(std::string_view text, int maxDepth);

// The members of the object at `object`, in the order written; nothing also for a key with an
// escape in it, which would have to be decoded to be compared.
std::optional<std::vector<JsonMemberSpan>> jsonObjectMembers(std::string_view text, JsonSpan object,
                                                             int maxDepth);

// The elements of the array at `array`.
std::optional<std::vector<JsonSpan>> jsonArrayElements(std::string_view text, JsonSpan array,
                                                       int maxDepth);

}  // namespace curbside
