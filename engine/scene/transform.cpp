// Transform hierarchy and pose maths; world poses are composed from the parents on demand.
#include "engine/scene/transform.h"

#include <algorithm>

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace curbside {

// The watch is told from inside the destructor, while the members are still intact, so it can read
// watchSlot here to drop its own entry for this transform.
Transform::~Transform() {
  if (watch_) watch_->transformGone(*this);
}

// Asking again with the watch that already holds this transform succeeds and leaves the change
// mark as it was.
bool Transform::watch(TransformWatch& watch) {
  if (watch_ && watch_ != &watch) return false;
  watch_ = &watch;
  return true;
}

// The mark goes together with the watch. If it stayed set, changed() would keep silent and the
// next watch would miss its first change.
void Transform::unwatch() {
  watch_ = nullptr;
  changeMarked_ = false;
}

void Transform::setParent(Transform* newParent, bool keepWorldPose) {
  if (newParent == parent_) return;
  // Walks from the new parent up to its root. Meeting this transform on the way would mean a loop,
  // and root(), position() and the other upward walks would then not end. Passing the transform
  // itself is caught on the first step.
  for (Transform* t = newParent; t; t = t->parent_) {
    if (t == this)
      throw EngineError("cannot parent \"" + gameObject().path() + "\" under its own child");
  }
  // The world pose is derived from the parent chain, so it has to be read before the links change.
  Vector3 worldPosition = position();
  Quaternion worldRotation = rotation();
  Vector3 worldScale = lossyScale();
  // In a world, the scene's root list and the activation state must follow the move as well; a
  // detached tree has only the child lists to keep right.
  if (World* world = gameObject().world()) {
    world->reparent(gameObject(), newParent);
  } else {
    if (parent_) std::erase(parent_->children_, this);
    parent_ = newParent;
    if (newParent) newParent->children_.push_back(this);
  }
  // Relinking goes through no local setter, so the watch is told here. Without keepWorldPose this
  // is the only notice of the move.
  changed();
  if (keepWorldPose) {
    setPosition(worldPosition);
    setRotation(worldRotation);
    Vector3 parentScale = parent_ ? parent_->lossyScale() : Vector3::one();
    // A world scale of 6 under a parent scale of 2 becomes a local 3. On an axis where the parent
    // is 0 the old world value is kept, as no local scale could restore it.
    auto divide = [](float a, float b) { return b == 0 ? a : a / b; };
    setLocalScale({divide(worldScale.x, parentScale.x), divide(worldScale.y, parentScale.y),
                   divide(worldScale.z, parentScale.z)});
  }
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

int Transform::siblingIndex() const {
  if (!parent_) {
    // A root has no parent list to look in, so its place among the scene's roots counts; outside a
    // scene the index is 0.
    if (Scene* scene = gameObject().scene()) {
      const auto& roots = scene->roots();
      auto it = std::find(roots.begin(), roots.end(), &gameObject());
      return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
    }
    return 0;
  }
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

void Transform::setSiblingIndex(int index) {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  std::erase(siblings, this);
  // Clamped after the removal, so the limit is the number of other siblings. With three siblings,
  // two remain and any index from 2 up puts this one last, which is what setAsLastSibling relies
  // on.
  index = std::clamp(index, 0, static_cast<int>(siblings.size()));
  siblings.insert(siblings.begin() + index, this);
  if (World* world = gameObject().world()) world->treeChanged();
}

// Takes the first child that matches each part and does not go back: with two children named
// "Panel", "Panel/Ok" looks only in the first. Empty parts are skipped, so "Panel//Ok" works too,
// and an empty path gives this transform.
Transform* Transform::find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (part.empty()) continue;
    const Transform* next = nullptr;
    for (Transform* c : current->children_) {
      if (c->gameObject().name == part) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    current = next;
  }
  return const_cast<Transform*>(current);
}

// The walk begins at this transform, so it counts as a child of itself.
bool Transform::isChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

void Transform::setPosition(Vector3 world) {
  setLocalPosition(parent_ ? parent_->inverseTransformPoint(world) : world);
}

void Transform::setRotation(Quaternion world) {
  // rotation() is parent times local, so the inverse of the parent goes on the left. Normalising
  // keeps rounding errors from growing over repeated turns.
  setLocalRotation(parent_ ? (parent_->rotation().inverse() * world).normalized()
                           : world.normalized());
}

Vector3 Transform::lossyScale() const {
  // A plain product per axis, 2 over 3 giving 6; rotations between the levels are not taken into
  // account.
  return parent_ ? Vector3::scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::setPositionAndRotation(Vector3 p, Quaternion r) {
  setPosition(p);
  setRotation(r);
}

void Transform::rotate(Vector3 eulerDegrees, Space relativeTo) {
  Quaternion turn = Quaternion::euler(eulerDegrees);
  if (relativeTo == Space::self) {
    setLocalRotation((localRotation_ * turn).normalized());
  } else {
    setRotation(turn * rotation());
  }
}

void Transform::rotate(Vector3 axis, float degrees, Space relativeTo) {
  Quaternion turn = Quaternion::angleAxis(degrees, axis);
  if (relativeTo == Space::self) {
    setLocalRotation((localRotation_ * turn).normalized());
  } else {
    setRotation(turn * rotation());
  }
}

void Transform::rotateAround(Vector3 point, Vector3 axis, float degrees) {
  Quaternion turn = Quaternion::angleAxis(degrees, axis);
  // Turns the offset from the point and keeps its length. Half a turn about the y axis around
  // (1,0,0) takes (3,0,0), offset (2,0,0), to (-1,0,0).
  setPosition(point + turn * (position() - point));
  setRotation(turn * rotation());
}

void Transform::translate(Vector3 delta, Space relativeTo) {
  // A delta in own axes is turned but not scaled, so its length is in world units either way.
  setPosition(position() + (relativeTo == Space::self ? rotation() * delta : delta));
}

void Transform::lookAt(Vector3 worldPoint, Vector3 worldUp) {
  Vector3 direction = worldPoint - position();
  // A target at practically the same place gives no direction, so the rotation is left alone. The
  // limit is compared with the squared distance.
  if (direction.sqrMagnitude() < kEpsilon) return;
  setRotation(Quaternion::lookRotation(direction, worldUp));
}

Vector3 Transform::inverseTransformPoint(Vector3 world) const {
  // Undoes transformPoint in reverse: the outermost parent first, then position, rotation and
  // scale at each level. With position 1, scale 2 and no rotation, 5 becomes 4 and then 2.
  Vector3 p = parent_ ? parent_->inverseTransformPoint(world) : world;
  p = localRotation_.inverse() * (p - localPosition_);
  // An axis scaled to 0 has no inverse; it gives 0 instead of an infinity.
  auto divide = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
  return {divide(p.x, localScale_.x), divide(p.y, localScale_.y), divide(p.z, localScale_.z)};
}

}  // namespace curbside
