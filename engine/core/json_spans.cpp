// One pass per span over the raw bytes, with a stack of the open brackets; no allocation but the
// lists returned.
#include "engine/core/json_spans.h"

#include <cstring>
#include <string>

namespace curbside {
namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

std::size_t skipSpace(std::string_view text, std::size_t at) {
  while (at < text.size() && isSpace(text[at])) ++at;
  return at;
}

// From the opening quote to just past the closing one; a raw control character is not JSON.
std::optional<std::size_t> skipString(std::string_view text, std::size_t at) {
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"') return i + 1;
    if (c == '\\')
      ++i;  // the escaped character cannot end the string
    else if (c < 0x20)
      return std::nullopt;
  }
  return std::nullopt;
}

bool endsScalar(char c) {
  return isSpace(c) || c == ',' || c == ']' || c == '}' || c == ':';
}

// Just past the value starting at `at`.
std::optional<std::size_t> skipValue(std::string_view text, std::size_t at, int maxDepth) {
  if (at >= text.size()) return std::nullopt;
  const char first = text[at];
  if (first == '"') return skipString(text, at);
  if (first != '{' && first != '[') {
    std::size_t end = at;
    while (end < text.size() && !endsScalar(text[end]) && text[end] != '"' && text[end] != '[' &&
           text[end] != '{')
      ++end;
    if (end == at) return std::nullopt;
    return end;
  }
  std::string open;  // the closing bracket each open value waits for
  for (std::size_t i = at; i < text.size(); ++i) {
    switch (text[i]) {
      case '"': {
        const std::optional<std::size_t> end = skipString(text, i);
        if (!end) return std::nullopt;
        i = *end - 1;
        break;
      }
      case '{':
      case '[':
        if (static_cast<int>(open.size()) == maxDepth) return std::nullopt;
        open.push_back(text[i] == '{' ? '}' : ']');
        break;
      case '}':
      case ']':
        if (open.empty() || open.back() != text[i]) return std::nullopt;
        open.pop_back();
        if (open.empty()) return i + 1;
        break;
      default:
        break;
    }
  }
  return std::nullopt;
}

bool opens(std::string_view text, JsonSpan span, char open, char close) {
  return span.end >= span.begin + 2 && span.end <= text.size() && text[span.begin] == open &&
         text[span.end - 1] == close;
}

}  // namespace

std::optional<JsonSpan> jsonRootSpan(std::string_view text, int maxDepth) {
  std::size_t at = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  at = skipSpace(text, at);
  const std::optional<std::size_t> end = skipValue(text, at, maxDepth);
  if (!end || skipSpace(text, *end) != text.size()) return std::nullopt;
  return JsonSpan{at, *end};
}

std::optional<std::vector<JsonMemberSpan>> jsonObjectMembers(std::string_view text, JsonSpan object,
                                                             int maxDepth) {
  if (maxDepth < 1 || !opens(text, object, '{', '}')) return std::nullopt;
  std::vector<JsonMemberSpan> members;
  const std::size_t last = object.end - 1;
  std::size_t at = skipSpace(text, object.begin + 1);
  if (at == last) return members;
  while (true) {
    if (at >= last || text[at] != '"') return std::nullopt;
    const std::optional<std::size_t> keyEnd = skipString(text, at);
    if (!keyEnd || *keyEnd > last) return std::nullopt;
    const std::string_view key = text.substr(at + 1, *keyEnd - at - 2);
    if (key.find('\\') != std::string_view::npos) return std::nullopt;
    at = skipSpace(text, *keyEnd);
    if (at >= last || text[at] != ':') return std::nullopt;
    at = skipSpace(text, at + 1);
    const std::optional<std::size_t> valueEnd = skipValue(text, at, maxDepth - 1);
    if (!valueEnd || *valueEnd > last) return std::nullopt;
    members.push_back({key, {at, *valueEnd}});
    at = skipSpace(text, *valueEnd);
    if (at == last) return members;
    if (text[at] != ',') return std::nullopt;
    at = skipSpace(text, at + 1);
  }
}

std::optional<std::vector<JsonSpan>> jsonArrayElements(std::string_view text, JsonSpan array,
                                                       int maxDepth) {
  if (maxDepth < 1 || !opens(text, array, '[', ']')) return std::nullopt;
  std::vector<JsonSpan> elements;
  const std::size_t last = array.end - 1;
  std::size_t at = skipSpace(text, array.begin + 1);
  if (at == last) return elements;
  while (true) {
    const std::optional<std::size_t> end = skipValue(text, at, maxDepth - 1);
    if (!end || *end > last) return std::nullopt;
    elements.push_back({at, *end});
    at = skipSpace(text, *end);
    if (at == last) return elements;
    if (text[at] != ',') return std::nullopt;
    at = skipSpace(text, at + 1);
  }
}

}  // namespace curbside
