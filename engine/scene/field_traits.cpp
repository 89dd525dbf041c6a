// Shared pieces of field decoding: readable descriptions of bad values, reference text.
#include "engine/scene/field_traits.h"

#include "engine/scene/type_registry.h"

namespace curbside {

// Turns JSON values into floats, colours and reference parts, and words the errors for values that
// do not fit. The decoders report a bad value to the LoadContext and leave the output untouched,
// so a field keeps its earlier value. describeJson supplies the "found" part of those messages,
// with long values cut short.
std::string describeJson(const nlohmann::json& value) {
  std::string text = value.dump();
  // A dump of 41 bytes becomes its first 37 plus three dots, so the text stays within 40.
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return std::string(value.type_name()) + " " + text;
}

void splitReference(const std::string& text, std::string& path, std::string& typeName) {
  // The last colon separates, so "Panel/a:b:Button" gives path "Panel/a:b" and type "Button".
  std::size_t colon = text.rfind(':');
  if (colon == std::string::npos) {
    path = text;
    typeName.clear();
  } else {
    path = text.substr(0, colon);
    typeName = text.substr(colon + 1);
  }
}

Component* findReferencedComponent(GameObject& object, const std::string& typeName,
                                   bool (*isWanted)(Component&)) {
  for (auto& c : object.components()) {
    if (!isWanted(*c)) continue;
    if (typeName.empty() || c->typeName() == typeName) return c.get();
  }
  // This fallback needs the type name written out; an empty one does not select the transform
  // here.
  if (typeName == "Transform" && isWanted(object.transform())) return &object.transform();
  return nullptr;
}

namespace detail {
bool readFloats(const nlohmann::json& j, float* out, int count, LoadContext& ctx,
                const char* what) {
  if (!j.is_array() || static_cast<int>(j.size()) != count) {
    ctx.error(std::string("expected ") + what + ", found " + describeJson(j));
    return false;
  }
  for (int i = 0; i < count; ++i) {
    if (!j[i].is_number()) {
      ctx.error(std::string("expected ") + what + " of numbers, found " + describeJson(j));
      return false;
    }
  }
  // Copied only after every element has passed, so a bad one cannot leave the output half filled.
  for (int i = 0; i < count; ++i) out[i] = j[i].get<float>();
  return true;
}
}  // namespace detail

void FieldTraits<Color>::decode(const nlohmann::json& j, Color& c, LoadContext& ctx) {
  if (j.is_string()) {
    std::string text = j.get<std::string>();
    auto hex = [](char ch) -> int {
      if (ch >= '0' && ch <= '9') return ch - '0';
      if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
      if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
      return -1;
    };
    // Either length leaves an even number of digits after the #, so text[i + 1] below stays in
    // range.
    bool ok = text.size() == 7 || text.size() == 9;
    ok = ok && text[0] == '#';
    // Alpha starts at 255 for the six-digit form: "#ff8000" gives 255, 128, 0, 255.
    int bytes[4] = {0, 0, 0, 255};
    for (std::size_t i = 1; ok && i < text.size(); i += 2) {
      int hi = hex(text[i]), lo = hex(text[i + 1]);
      if (hi < 0 || lo < 0)
        ok = false;
      else
        bytes[(i - 1) / 2] = hi * 16 + lo;
    }
    if (!ok) {
      ctx.error("expected a colour \"#rrggbb\" or \"#rrggbbaa\", found " + describeJson(j));
      return;
    }
    c = Color::fromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
    return;
  }
  float v[4] = {0, 0, 0, 1};
  // Three numbers get alpha 1. Anything else goes to the four-number read, which reports a wrong
  // length or type.
  if (j.is_array() && j.size() == 3) {
    if (detail::readFloats(j, v, 3, ctx, "[r, g, b]")) c = {v[0], v[1], v[2], 1};
  } else if (detail::readFloats(j, v, 4, ctx, "[r, g, b, a] or \"#rrggbb\"")) {
    c = {v[0], v[1], v[2], v[3]};
  }
}

}  // namespace curbside
