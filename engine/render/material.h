// Material: how a surface is drawn: a main colour and texture, plus named float and colour
// properties that animators and game code may change.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/color.h"
#include "engine/core/vector.h"
#include "engine/render/texture.h"

namespace curbside {

enum class ShaderKind { lit, unlit };

class Material : public Asset {
 public:
  Color color = Color::white();
  Ref<Texture> mainTexture;
  Vector2 mainTextureScale = Vector2::one();
  Vector2 mainTextureOffset;
  ShaderKind shader = ShaderKind::lit;
  // Paint on a surface (bay lines, lane lines): drawn after the other opaque objects and pulled
  // towards the viewer, so it never flickers against the ground it lies on.
  bool marking = false;

  // "color" names the main colour, so a property written by name and the field stay one value.
  static constexpr std::string_view kColorProperty = "color";

  float getFloat(std::string_view property, float fallback = 0.0f) const;
  void setFloat(std::string_view property, float value);
  bool hasFloat(std::string_view property) const;
  Color getColor(std::string_view property) const;  // white when absent
  void setColor(std::string_view property, Color value);
  bool hasColor(std::string_view property) const;
  const std::map<std::string, float, std::less<>>& floats() const { return floats_; }
  const std::map<std::string, Color, std::less<>>& colors() const { return colors_; }

  // A copy for one renderer, named "<name> (Instance)"; it shares the texture.
  std::shared_ptr<Material> instance() const;

 private:
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, Color, std::less<>> colors_;
};

}  // namespace curbside
