// Material properties and copies.
#include "engine/render/material.h"

namespace curbside {

// Keeps named float and colour properties in maps that can be searched by string_view, so only a
// write has to build a string. The main colour's name leads to the color field instead of the map,
// and the colour getter, setter and presence test must all agree on that.
float Material::getFloat(std::string_view property, float fallback) const {
  auto it = floats_.find(property);
  return it == floats_.end() ? fallback : it->second;
}

void Material::setFloat(std::string_view property, float value) {
  floats_.insert_or_assign(std::string(property), value);
}

bool Material::hasFloat(std::string_view property) const {
  return floats_.contains(property);
}

Color Material::getColor(std::string_view property) const {
  if (property == kColorProperty) return color;
  auto it = colors_.find(property);
  return it == colors_.end() ? Color::white() : it->second;
}

void Material::setColor(std::string_view property, Color value) {
  if (property == kColorProperty)
    color = value;
  else
    colors_.insert_or_assign(std::string(property), value);
}

bool Material::hasColor(std::string_view property) const {
  return property == kColorProperty || colors_.contains(property);
}

std::shared_ptr<Material> Material::instance() const {
  auto copy = std::make_shared<Material>(*this);
  // Copying an instance adds the suffix again, so "Paint (Instance)" becomes "Paint (Instance)
  // (Instance)".
  copy->name = name + " (Instance)";
  return copy;
}

}  // namespace curbside
