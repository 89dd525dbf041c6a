// Transform: an object's place in the hierarchy and its local pose; world pose is derived.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/quaternion.h"
#include "engine/core/vector.h"
#include "engine/scene/component.h"

namespace curbside {

enum class Space { self, world };

class Transform;

// Told once of the first change to a watched transform's local pose or parent since it was
// watched (or last looked at): a system that follows transforms then reads only what changed.
class TransformWatch {
 public:
  virtual void transformChanged(Transform& transform) = 0;
  // The transform is going away; it is no longer watched.
  virtual void transformGone(Transform& transform) = 0;

 protected:
  ~TransformWatch() = default;
};

class Transform : public Component {
 public:
  ~Transform() override;

  const Vector3& localPosition() const { return localPosition_; }
  void setLocalPosition(Vector3 position) {
    localPosition_ = position;
    changed();
  }
  const Quaternion& localRotation() const { return localRotation_; }
  void setLocalRotation(Quaternion rotation) {
    localRotation_ = rotation;
    changed();
  }
  const Vector3& localScale() const { return localScale_; }
  void setLocalScale(Vector3 scale) {
    localScale_ = scale;
    changed();
  }

  // One watch at a time: another asking is refused (false) while the first holds it.
  bool watch(TransformWatch& watch);
  void unwatch();
  const TransformWatch* watchedBy() const { return watch_; }
  // Told of a change and not yet cleared; once cleared, the next change is told again.
  bool changeMarked() const { return changeMarked_; }
  void clearChangeMark() { changeMarked_ = false; }
  // For the watch's own list of what it watches.
  std::size_t watchSlot = 0;

  Transform* parent() const { return parent_; }
  // Keeps the world pose by default, like dragging an object onto a new parent.
  void setParent(Transform* newParent, bool keepWorldPose = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform& child(int index) const { return *children_.at(index); }
  const std::vector<Transform*>& children() const { return children_; }
  Transform& root();
  int siblingIndex() const;
  void setSiblingIndex(int index);
  void setAsFirstSibling() { setSiblingIndex(0); }
  void setAsLastSibling() { setSiblingIndex(static_cast<int>(1u << 30)); }
  // A '/'-separated path of child names below this one, e.g. "Panel/Ok"; null when absent.
  Transform* find(std::string_view path) const;
  bool isChildOf(const Transform& ancestor) const;

  // World poses, composed from the parents on every call; inline, as they are read everywhere.
  Vector3 position() const {
    return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
  }
  void setPosition(Vector3 world);
  Quaternion rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
  }
  void setRotation(Quaternion world);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(Vector3 degrees) { setRotation(Quaternion::euler(degrees)); }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalEulerAngles(Vector3 degrees) { setLocalRotation(Quaternion::euler(degrees)); }
  Vector3 lossyScale() const;
  void setPositionAndRotation(Vector3 position, Quaternion rotation);

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }

  // Turns in the object's own axes (rotation · Euler) or in world axes (Euler · rotation).
  void rotate(Vector3 eulerDegrees, Space relativeTo = Space::self);
  void rotate(Vector3 axis, float degrees, Space relativeTo = Space::self);
  void rotateAround(Vector3 point, Vector3 axis, float degrees);
  void translate(Vector3 delta, Space relativeTo = Space::self);
  void lookAt(Vector3 worldPoint, Vector3 worldUp = Vector3::up());
  void lookAt(const Transform& target, Vector3 worldUp = Vector3::up()) {
    lookAt(target.position(), worldUp);
  }

  Vector3 transformPoint(Vector3 local) const {
    const Vector3 p = localRotation_ * Vector3::scale(localScale_, local) + localPosition_;
    return parent_ ? parent_->transformPoint(p) : p;
  }
  Vector3 inverseTransformPoint(Vector3 world) const;
  Vector3 transformDirection(Vector3 local) const { return rotation() * local; }
  Vector3 inverseTransformDirection(Vector3 world) const { return rotation().inverse() * world; }

 private:
  friend class GameObject;
  friend class World;
  friend void linkDetached(GameObject& child, GameObject& parent);
  void changed() {
    if (watch_ && !changeMarked_) {
      changeMarked_ = true;
      watch_->transformChanged(*this);
    }
  }

  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::one();
  TransformWatch* watch_ = nullptr;
  bool changeMarked_ = false;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace curbside
