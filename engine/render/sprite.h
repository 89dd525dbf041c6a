// Sprite: a rectangle of a texture with a pivot, as UI images and world quads show it.
#pragma once

#include <memory>

#include "engine/core/rect.h"
#include "engine/core/vector.h"
#include "engine/render/texture.h"

namespace curbside {

class Sprite : public Asset {
 public:
  Ref<Texture> texture;
  Rect rect;                  // in texture pixels, from the top left
  Vector2 pivot{0.5f, 0.5f};  // share of the rect, (0, 0) at its bottom left
  float pixelsPerUnit = 100.0f;

  // A sprite over a texture of the asset library (the library keeps the texture).
  static std::shared_ptr<Sprite> create(Texture& texture, Rect rect, Vector2 pivot);
  // A sprite over a texture made at run time (a downloaded picture); the sprite keeps it alive.
  static std::shared_ptr<Sprite> create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot);

  // The rect as 0..1 texture coordinates (u right, v up from the bottom).
  Rect uvRect() const;

 private:
  std::shared_ptr<Texture> owned_;
};

}  // namespace curbside
