// Copying object trees: instantiate a template, with references inside the copy remapped.
#include "engine/core/log.h"
#include "engine/scene/type_registry.h"
#include "engine/scene/world.h"

namespace curbside {

// Builds a detached deep copy of an object tree and, for instantiate, puts it live in the world.
// copyObject walks the template depth first, clones what it finds and records each original with
// its copy in the remap table. copyDetached redirects references once that walk is over, and
// instantiate then sets the pose and hands the tree to adopt. linkDetached writes both sides of a
// parent link and appends the child last, leaving poses untouched; nothing here checks for an
// existing link.
void linkDetached(GameObject& child, GameObject& parent) {
  child.transform().parent_ = &parent.transform();
  parent.transform().children_.push_back(&child.transform());
}

namespace {

struct CopyPair {
  const Component* original;
  Component* copy;
};

// Parents are copied before their children, and siblings in order, so the copy keeps the
// template's order. A null parent makes the copy a root.
void copyObject(const GameObject& original, GameObject* parent, DetachedTree& tree,
                RemapTable& table, std::vector<CopyPair>& pairs) {
  GameObject& copy = tree.add(original.name, parent);
  copy.tag = original.tag;
  copy.layer = original.layer;
  // Copies the object's own flag, not whether its ancestors are active, so a template under an
  // inactive parent does not yield a switched-off copy.
  copy.setActive(original.activeSelf());
  const Transform& from = original.transform();
  copy.transform().setLocalPosition(from.localPosition());
  copy.transform().setLocalRotation(from.localRotation());
  copy.transform().setLocalScale(from.localScale());
  table.add(&original, &copy);
  table.add(&from, &copy.transform());
  for (const auto& component : original.components()) {
    const TypeInfoBase* type = component->typeInfo();
    if (!type || !type->isComponent()) {
      Log::error("cannot copy " + component->typeName() + " of \"" + original.path() +
                 "\": the type is not registered");
      // The rest of the object is still copied, without this component.
      continue;
    }
    Component& c = copy.addComponent(type->clone(*component));
    table.add(component.get(), &c);
    pairs.push_back({component.get(), &c});
  }
  for (const Transform* child : from.children())
    copyObject(child->gameObject(), &copy, tree, table, pairs);
}

}  // namespace

DetachedTree World::copyDetached(const GameObject& original) {
  DetachedTree tree;
  RemapTable table;
  std::vector<CopyPair> pairs;
  copyObject(original, nullptr, tree, table, pairs);
  // This waits for the whole tree because a component may refer to an object copied after it; the
  // table must hold both ends first.
  for (const CopyPair& p : pairs) p.copy->typeInfo()->remap(*p.copy, table);
  return tree;
}

GameObject& World::instantiate(const GameObject& original, Transform* parent, bool keepLocal) {
  Vector3 worldPosition = original.transform().position();
  Quaternion worldRotation = original.transform().rotation();
  DetachedTree tree = copyDetached(original);
  // copyObject ran once with a null parent, so the tree has one root. The reference is taken
  // before the tree is moved away.
  GameObject& copy = *tree.roots.front();
  // The pose is settled before the copy goes live, so its awake hooks see where it is.
  if (!parent) {
    // Without a parent, local and world pose are the same, so the world pose is used whatever
    // keepLocal says.
    copy.transform().setLocalPosition(worldPosition);
    copy.transform().setLocalRotation(worldRotation);
  } else if (!keepLocal) {
    copy.transform().setLocalPosition(parent->inverseTransformPoint(worldPosition));
    // Cancels the parent's turn: with the parent at 90 degrees and the template at 120 about the
    // same axis, the local rotation is 30.
    copy.transform().setLocalRotation((parent->rotation().inverse() * worldRotation).normalized());
  }
  adopt(std::move(tree), parent ? nullptr : activeScene_, parent);
  return copy;
}

}  // namespace curbside
