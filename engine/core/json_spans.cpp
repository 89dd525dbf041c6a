// One pass per span over the raw bytes, with a stack of the open brackets.
#include "engine/core/json_spans.h"

#include <string>

namespace curbside {
namespace {

// Splits JSON objects and arrays of objects into byte ranges of the caller's text, without
// decoding or copying a value. jsonObjectArrayAt has jsonObjectAt split each element, which runs
// scanMembers, and that steps over keys with skipString and over values with skipValue. The
// helpers take an offset and return the one just past what they read, or nothing, and a nothing
// ends the whole scan. Keys are views into the text passed in, so that text must outlive the
// results.
bool isSpace(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

std::size_t skipSpace(std::string_view text, std::size_t at) {
  while (at < text.size() && isSpace(text[at])) ++at;
  return at;
}

// Byte classes, so the scan steps over the bytes that cannot matter in a tight loop.
enum : unsigned char {
  kPlain = 0,
  kQuote = 1,
  kBackslash = 2,
  kControl = 3,
  kOpen = 4,
  kClose = 5
};

// Entries not set here stay 0, which is kPlain, so bytes from 0x80 up pass unchecked in both
// tables. Lookups cast to unsigned char first, because a plain char may be negative and would
// index before the table.
struct ByteClasses {
  unsigned char inString[256] = {};
  unsigned char inValue[256] = {};
  constexpr ByteClasses() {
    for (int c = 0; c < 0x20; ++c) inString[c] = kControl;
    inString[static_cast<unsigned char>('"')] = kQuote;
    inString[static_cast<unsigned char>('\\')] = kBackslash;
    inValue[static_cast<unsigned char>('"')] = kQuote;
    inValue[static_cast<unsigned char>('{')] = kOpen;
    inValue[static_cast<unsigned char>('[')] = kOpen;
    inValue[static_cast<unsigned char>('}')] = kClose;
    inValue[static_cast<unsigned char>(']')] = kClose;
  }
};
constexpr ByteClasses kBytes;

// From the opening quote to just past the closing one; a raw control character is not JSON.
std::optional<std::size_t> skipString(std::string_view text, std::size_t at) {
  const std::size_t size = text.size();
  for (std::size_t i = at + 1; i < size; ++i) {
    while (i < size && kBytes.inString[static_cast<unsigned char>(text[i])] == kPlain) ++i;
    if (i == size) break;
    switch (kBytes.inString[static_cast<unsigned char>(text[i])]) {
      case kQuote:
        return i + 1;
      case kBackslash:
        ++i;  // the escaped character cannot end the string
        break;
      default:
        return std::nullopt;
    }
  }
  return std::nullopt;
}

bool endsScalar(char c) {
  return isSpace(c) || c == ',' || c == ']' || c == '}' || c == ':' || c == '"' || c == '[' ||
         c == '{';
}

// Just past the value starting at `at`.
std::optional<std::size_t> skipValue(std::string_view text, std::size_t at, int maxDepth) {
  const std::size_t size = text.size();
  if (at >= size) return std::nullopt;
  const char first = text[at];
  if (first == '"') return skipString(text, at);
  if (first != '{' && first != '[') {
    std::size_t end = at;
    while (end < size && !endsScalar(text[end])) ++end;
    // An empty scalar means a separator stood where a value belongs, as in {"a":,}.
    if (end == at) return std::nullopt;
    return end;
  }
  // The closing bracket each open value waits for.
  std::string open(static_cast<std::size_t>(maxDepth), '\0');
  std::size_t depth = 0;
  for (std::size_t i = at; i < size; ++i) {
    while (i < size && kBytes.inValue[static_cast<unsigned char>(text[i])] == kPlain) ++i;
    if (i == size) break;
    const char c = text[i];
    switch (kBytes.inValue[static_cast<unsigned char>(c)]) {
      case kQuote: {
        const std::optional<std::size_t> end = skipString(text, i);
        if (!end) return std::nullopt;
        // The loop's own ++i then lands just past the closing quote, so brackets inside strings
        // are never counted.
        i = *end - 1;
        break;
      }
      case kOpen:
        // With maxDepth 2, [[1]] passes and [[[1]]] stops at its third bracket. With 0, even the
        // first bracket is refused, while strings and scalars still pass.
        if (depth == open.size()) return std::nullopt;
        open[depth++] = c == '{' ? '}' : ']';
        break;
      default:  // a closing bracket
        if (depth == 0 || open[depth - 1] != c) return std::nullopt;
        if (--depth == 0) return i + 1;
        break;
    }
  }
  return std::nullopt;
}

// The members from the '{' at `at`, which the last one's value follows into, to past the '}'.
std::optional<std::size_t> scanMembers(std::string_view text, std::size_t at, int maxDepth,
                                       std::vector<JsonMemberSpan>& members) {
  // Requiring at least 1 keeps maxDepth - 1 from going negative below, where skipValue would turn
  // it into a huge stack size.
  if (maxDepth < 1 || at >= text.size() || text[at] != '{') return std::nullopt;
  at = skipSpace(text, at + 1);
  if (at < text.size() && text[at] == '}') return at + 1;
  while (true) {
    if (at >= text.size() || text[at] != '"') return std::nullopt;
    const std::optional<std::size_t> keyEnd = skipString(text, at);
    if (!keyEnd) return std::nullopt;
    // keyEnd is past the closing quote, so the 2 removes both quotes: "ab" at 5 ends at 9, giving
    // 2 bytes from 6.
    const std::string_view key = text.substr(at + 1, *keyEnd - at - 2);
    if (key.find('\\') != std::string_view::npos) return std::nullopt;
    at = skipSpace(text, *keyEnd);
    if (at >= text.size() || text[at] != ':') return std::nullopt;
    at = skipSpace(text, at + 1);
    const std::optional<std::size_t> valueEnd = skipValue(text, at, maxDepth - 1);
    if (!valueEnd) return std::nullopt;
    // Duplicate keys are all kept, in order; choosing between them is left to the caller.
    members.push_back({key, {at, *valueEnd}});
    at = skipSpace(text, *valueEnd);
    if (at >= text.size()) return std::nullopt;
    if (text[at] == '}') return at + 1;
    if (text[at] != ',') return std::nullopt;
    // The loop starts by demanding a quote, so a trailing comma as in {"a":1,} does not split.
    at = skipSpace(text, at + 1);
  }
}

}  // namespace

std::size_t jsonSkipSpace(std::string_view text, std::size_t at) {
  if (at == 0 && text.starts_with("\xEF\xBB\xBF")) at = 3;
  return skipSpace(text, at);
}

std::optional<JsonObjectSpans> jsonObjectAt(std::string_view text, std::size_t at, int maxDepth) {
  JsonObjectSpans object;
  const std::optional<std::size_t> end = scanMembers(text, at, maxDepth, object.members);
  if (!end) return std::nullopt;
  object.span = {at, *end};
  return object;
}

std::optional<JsonObjectArraySpans> jsonObjectArrayAt(std::string_view text, std::size_t at,
                                                      int maxDepth) {
  // The array uses one level and each element object another, hence at least 2.
  if (maxDepth < 2 || at >= text.size() || text[at] != '[') return std::nullopt;
  JsonObjectArraySpans array;
  std::size_t i = skipSpace(text, at + 1);
  if (i < text.size() && text[i] == ']') {
    array.span = {at, i + 1};
    return array;
  }
  while (true) {
    std::optional<JsonObjectSpans> element = jsonObjectAt(text, i, maxDepth - 1);
    if (!element) return std::nullopt;
    i = skipSpace(text, element->span.end);
    array.elements.push_back(std::move(*element));
    if (i >= text.size()) return std::nullopt;
    if (text[i] == ']') {
      // For [{"a":1}] at 0, the element spans 1 to 8 and the array 0 to 9.
      array.span = {at, i + 1};
      return array;
    }
    if (text[i] != ',') return std::nullopt;
    i = skipSpace(text, i + 1);
  }
}

}  // namespace curbside
