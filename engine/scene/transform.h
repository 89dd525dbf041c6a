// Transform: an object's place in the hierarchy and its local pose; world pose is derived.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/quaternion.h"
#include "engine/core/vector.h"
#include "engine/scene/component.h"

namespace curbside {

enum class Space { self, world };

class Transform : public Component {
 public:
  Vector3 localPosition;
  Quaternion localRotation;
  Vector3 localScale = Vector3::one();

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
    return parent_ ? parent_->transformPoint(localPosition) : localPosition;
  }
  void setPosition(Vector3 world);
  Quaternion rotation() const {
    return parent_ ? parent_->rotation() * localRotation : localRotation;
  }
  void setRotation(Quaternion world);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(Vector3 degrees) { setRotation(Quaternion::euler(degrees)); }
  Vector3 localEulerAngles() const { return localRotation.eulerAngles(); }
  void setLocalEulerAngles(Vector3 degrees) { localRotation = Quaternion::euler(degrees); }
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
    const Vector3 p = localRotation * Vector3::scale(localScale, local) + localPosition;
    return parent_ ? parent_->transformPoint(p) : p;
  }
  Vector3 inverseTransformPoint(Vector3 world) const;
  Vector3 transformDirection(Vector3 local) const { return rotation() * local; }
  Vector3 inverseTransformDirection(Vector3 world) const { return rotation().inverse() * world; }

 private:
  friend class GameObject;
  friend class World;
  friend void linkDetached(GameObject& child, GameObject& parent);
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace curbside
