// Building trees of objects that are not live yet.
#include "engine/scene/detached_tree.h"

namespace curbside {

GameObject& DetachedTree::add(std::string name, GameObject* parent) {
  objects.push_back(std::make_unique<GameObject>(std::move(name)));
  GameObject& object = *objects.back();
  if (parent)
    linkDetached(object, *parent);
  else
    roots.push_back(&object);
  return object;
}

}  // namespace curbside
