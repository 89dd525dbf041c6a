// Prefab: a template tree read from content/prefabs/<name>.json, never live itself; scene files
// place copies of it and components hold Ref<Prefab> to instantiate more.
#pragma once

#include "engine/scene/asset.h"
#include "engine/scene/detached_tree.h"

namespace curbside {

class Prefab : public Asset {
 public:
  DetachedTree tree;
  GameObject& root() const { return *tree.roots.front(); }
};

}  // namespace curbside
