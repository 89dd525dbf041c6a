// Depth pre-scan over the raw text, then nlohmann's parser without exceptions leaking out.
#include "engine/core/bounded_json.h"

#include <exception>
#include <vector>

namespace curbside {
namespace {

constexpr std::size_t kMaxErrorLength = 160;

struct DepthScan {
  int depth = 0;       // deepest nesting seen, or the first depth past the limit
  std::size_t at = 0;  // offset of the bracket that went past the limit
  std::string path;    // where that bracket stands, as a JSON pointer
};

// One open array or object while scanning: the index or key of the member being read.
struct OpenValue {
  bool array = false;
  bool expectKey = false;
  std::size_t index = 0;
  std::string_view key;
};

constexpr std::size_t kMaxKeyShown = 32;
constexpr std::size_t kMaxPathShown = 200;

std::string pointerTo(const std::vector<OpenValue>& open) {
  std::string path;
  for (const OpenValue& v : open) {
    path += '/';
    if (v.array) {
      path += std::to_string(v.index);
      continue;
    }
    for (const char c : v.key.substr(0, kMaxKeyShown)) {
      const auto byte = static_cast<unsigned char>(c);
      path += (byte < 0x20 || byte >= 0x7F) ? '?' : c;
    }
    if (v.key.size() > kMaxKeyShown) path += "...";
  }
  if (path.empty()) return "/";
  if (path.size() > kMaxPathShown) {
    // Cut at the separators, so each side shows whole steps.
    std::string head = path.substr(0, kMaxPathShown / 2);
    head.erase(head.rfind('/'));
    std::string tail = path.substr(path.size() - kMaxPathShown / 2);
    tail.erase(0, tail.find('/'));
    path = head + "/..." + tail;
  }
  return path;
}

// Counts brackets outside strings. Unbalanced or malformed text is left for the parser to reject;
// the scan only has to be right about depth (and the path) for text that would parse.
DepthScan scanDepth(std::string_view text, int maxDepth) {
  DepthScan scan;
  std::vector<OpenValue> open;
  bool inString = false, stringIsKey = false;
  std::size_t stringStart = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;  // the escaped character cannot end the string
      } else if (c == '"') {
        inString = false;
        if (stringIsKey) {
          open.back().key = text.substr(stringStart, i - stringStart);
          open.back().expectKey = false;
        }
      }
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        stringStart = i + 1;
        stringIsKey = !open.empty() && !open.back().array && open.back().expectKey;
        break;
      case '[':
      case '{':
        if (static_cast<int>(open.size()) + 1 > maxDepth) {
          scan.depth = static_cast<int>(open.size()) + 1;
          scan.at = i;
          scan.path = pointerTo(open);
          return scan;
        }
        open.push_back({c == '[', c == '{', 0, {}});
        if (static_cast<int>(open.size()) > scan.depth) scan.depth = static_cast<int>(open.size());
        break;
      case ']':
      case '}':
        if (!open.empty()) open.pop_back();
        break;
      case ',':
        if (!open.empty()) {
          if (open.back().array)
            ++open.back().index;
          else
            open.back().expectKey = true;
        }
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
                     std::to_string(scan.at) + ", under " + scan.path;
      result.tooDeep = true;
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
