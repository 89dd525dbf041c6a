// DetachedTree: objects built but not live (a scene being loaded, a prefab, a copy being made).
// It owns every object of the tree; hierarchy links go through the transforms.
#pragma once

#include <memory>
#include <vector>

#include "engine/scene/game_object.h"

namespace curbside {

struct DetachedTree {
  std::vector<std::unique_ptr<GameObject>> objects;  // every object, parents before children
  std::vector<GameObject*> roots;                    // in file order

  GameObject& add(std::string name, GameObject* parent);
};

// Links child under parent in a tree that is not live yet: no hooks, no world.
void linkDetached(GameObject& child, GameObject& parent);

}  // namespace curbside
