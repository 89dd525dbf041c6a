// InputManager: turns a held pointer or finger into the process-wide pointer-drag event
// MouseMoved, which the drag-rotated camera listens to.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/type_registry.h"

namespace curbside {

// A multicast event of (xMovement, yMovement); subscribers are called in subscription order.
class MouseMovedEvent {
 public:
  using Callback = std::function<void(float xMovement, float yMovement)>;

  // The id takes the callback off again.
  int subscribe(Callback callback);
  void unsubscribe(int id);
  // A subscriber may subscribe or unsubscribe from inside its call: the call list is taken
  // before the first call, and one that unsubscribed meanwhile is skipped.
  void raise(float xMovement, float yMovement) const;
  std::size_t subscriberCount() const { return subscribers_.size(); }

 private:
  struct Subscriber {
    int id;
    Callback call;
  };
  std::vector<Subscriber> subscribers_;
  int nextId_ = 1;
};

// Holds a subscription to InputManager::MouseMoved and ends it when it goes.
class MouseMovedSubscription {
 public:
  MouseMovedSubscription() = default;
  explicit MouseMovedSubscription(MouseMovedEvent::Callback callback);
  MouseMovedSubscription(MouseMovedSubscription&& other) noexcept;
  MouseMovedSubscription& operator=(MouseMovedSubscription&& other) noexcept;
  ~MouseMovedSubscription() { reset(); }

  void reset();
  bool active() const { return id_ != 0; }

 private:
  int id_ = 0;
};

// Turns a held pointer or finger into the pointer-drag event MouseMoved.
class InputManager : public Behaviour {
 public:
  using MouseMovedCallback = MouseMovedEvent::Callback;

  // Process-wide: subscriptions outlive scenes, so a subscriber must leave when it goes.
  static MouseMovedEvent MouseMoved;

  float _xMovement = 0;
  float _yMovement = 0;

  void update() override;
  void OnMouseMoved(float xmovement, float ymovement);

  static void reflect(TypeInfo<InputManager>& t);
};

}  // namespace curbside
