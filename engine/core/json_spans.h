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

struct JsonObjectSpans {
  JsonSpan span;
  std::vector<JsonMemberSpan> members;  // in the order written
};

struct JsonObjectArraySpans {
  JsonSpan span;
  std::vector<JsonObjectSpans> elements;
};

// Each scans the value that starts at text[at] and finds its end. The scan is exact about strings
// (escapes included), brackets and the separators between the members or elements it returns;
// numbers and literals inside a member's value are only delimited, so the text of a value is
// checked when it is parsed. Each returns nothing where the text does not split (a key with an
// escape in it, which would have to be decoded to be compared, included): the caller then parses
// the whole to find out why. Nesting past maxDepth, counted from the value scanned, does not split
// either.

// Past the whitespace from `at`; at the start of the text, past a UTF-8 byte order mark too.
std::size_t jsonSkipSpace(std::string_view text, std::size_t at);

// The object at text[at] and its members.
std::optional<JsonObjectSpans> jsonObjectAt(std::string_view text, std::size_t at, int maxDepth);

// The array at text[at], every element an object, each split into its members in the same pass.
std::optional<JsonObjectArraySpans> jsonObjectArrayAt(std::string_view text, std::size_t at,
                                                      int maxDepth);

}  // namespace curbside
