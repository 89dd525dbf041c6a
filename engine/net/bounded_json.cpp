// Depth pre-scan over the raw text, then nlohmann's parser without exceptions leaking out.
#include "engine/net/bounded_json.h"

#include <exception>

namespace curbside {
namespace {

constexpr std::size_t kMaxErrorLength = 160;

struct DepthScan {
  int depth = 0;       // deepest nesting seen, or the first depth past the limit
  std::size_t at = 0;  // offset of the bracket that went past the limit
};

// Counts brackets outside strings. Unbalanced or malformed text is left for the parser to reject;
// the scan only has to be right about depth for text that would parse.
DepthScan scanDepth(std::string_view text, int maxDepth) {
  DepthScan scan;
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;  // the escaped character cannot end the string
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        if (++depth > maxDepth) return {depth, i};
        if (depth > scan.depth) scan.depth = depth;
        break;
      case ']':
      case '}':
        --depth;
        break;
      default:
        break;
    }
  }
  return scan;
}

}  // namespace

JsonParseResult parseBoundedJson(std::string_view text, int maxDepth) {
  JsonParseResult result;
  try {
    const DepthScan scan = scanDepth(text, maxDepth);
    if (scan.depth > maxDepth) {
      result.error = "JSON nests deeper than " + std::to_string(maxDepth) + " at byte " +
                     std::to_string(scan.at);
      return result;
    }
    result.value = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    // nlohmann's message quotes the token it stopped at; keep it short, the offset says where.
    std::string what;
    for (const char c : std::string_view(e.what())) {
      if (what.size() == kMaxErrorLength) {
        what += "...";
        break;
      }
      const auto byte = static_cast<unsigned char>(c);
      what += (byte < 0x20 || byte >= 0x7F) ? '?' : c;
    }
    result.value = nullptr;
    // nlohmann counts bytes from 1; the depth message counts from 0 like everything else here.
    const std::size_t at = e.byte > 0 ? e.byte - 1 : 0;
    result.error = "JSON does not parse at byte " + std::to_string(at) + ": " + what;
  } catch (const std::exception& e) {
    result.value = nullptr;
    result.error = std::string("JSON could not be read: ") + e.what();
  }
  return result;
}

}  // namespace curbside
