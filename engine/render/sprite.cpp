// Sprite construction.
#include "engine/render/sprite.h"

namespace curbside {

// Leaves owned_ empty, so the caller must make sure something else keeps the texture.
std::shared_ptr<Sprite> Sprite::create(Texture& texture, Rect rect, Vector2 pivot) {
  auto sprite = std::make_shared<Sprite>();
  sprite->texture = Ref<Texture>(texture);
  sprite->rect = rect;
  sprite->pivot = pivot;
  return sprite;
}

std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot) {
  auto sprite = std::make_shared<Sprite>();
  // Must come before the move below, which empties the pointer.
  sprite->texture = Ref<Texture>(texture.get());
  sprite->rect = rect;
  sprite->pivot = pivot;
  sprite->owned_ = std::move(texture);
  return sprite;
}

Rect Sprite::uvRect() const {
  const Texture* t = texture.get();
  if (!t || t->width() <= 0 || t->height() <= 0) return {0, 0, 1, 1};
  float w = static_cast<float>(t->width()), h = static_cast<float>(t->height());
  // Flips y: in a texture 200 high, a rect at y 20 and height 50 starts at v = 1 - 70/200 = 0.65
  // and is 0.25 tall.
  return {rect.x / w, 1.0f - (rect.y + rect.height) / h, rect.width / w, rect.height / h};
}

}  // namespace curbside
