// InputManager: the pointer-drag event and the component that raises it.
#include "game/control/input_manager.h"

#include <algorithm>

#include "engine/input/input.h"

namespace curbside {
namespace {

// Turns held pointers into drag events and manages who hears them. Each update takes the movement
// from the mouse or, failing that, the first finger, and raises the one static MouseMoved with it.
// A MouseMovedSubscription owns one id in that event's list and gives it up when reset,
// overwritten or destroyed. Ids count up from 1, which leaves 0 to mean no subscription.
bool fingerHeld(const Touch& touch) {
  return touch.phase != TouchPhase::ended && touch.phase != TouchPhase::canceled;
}

}  // namespace

MouseMovedEvent InputManager::MouseMoved;

int MouseMovedEvent::subscribe(Callback callback) {
  int id = nextId_++;
  subscribers_.push_back({id, std::move(callback)});
  return id;
}

void MouseMovedEvent::unsubscribe(int id) {
  std::erase_if(subscribers_, [id](const Subscriber& s) { return s.id == id; });
}

void MouseMovedEvent::raise(float xMovement, float yMovement) const {
  if (subscribers_.empty()) return;
  // The copy keeps the loop and the running callback valid while subscribers_ changes; one added
  // during a raise is first called by the next raise.
  const std::vector<Subscriber> calls = subscribers_;
  for (const Subscriber& s : calls) {
    // With ids 1, 2 and 3, if the callback of 1 removes 2, the search finds no 2 and the loop goes
    // on to 3.
    bool stillSubscribed = std::any_of(subscribers_.begin(), subscribers_.end(),
                                       [&](const Subscriber& now) { return now.id == s.id; });
    if (stillSubscribed && s.call) s.call(xMovement, yMovement);
  }
}

MouseMovedSubscription::MouseMovedSubscription(MouseMovedEvent::Callback callback)
    : id_(InputManager::MouseMoved.subscribe(std::move(callback))) {}

MouseMovedSubscription::MouseMovedSubscription(MouseMovedSubscription&& other) noexcept
    : id_(other.id_) {
  // Only one object may own an id; otherwise the destructor of the moved-from one would end the
  // subscription just handed over.
  other.id_ = 0;
}

MouseMovedSubscription& MouseMovedSubscription::operator=(MouseMovedSubscription&& other) noexcept {
  if (this != &other) {
    // The old subscription has to end before its id is overwritten, as nothing else could remove
    // it afterwards.
    reset();
    id_ = other.id_;
    other.id_ = 0;
  }
  return *this;
}

void MouseMovedSubscription::reset() {
  if (id_ != 0) InputManager::MouseMoved.unsubscribe(id_);
  id_ = 0;
}

void InputManager::update() {
  if (Input::getMouseButton(0)) {
    _xMovement = Input::getAxis("Mouse X");
    _yMovement = Input::getAxis("Mouse Y");
  } else if (Input::touchCount() > 0 && fingerHeld(Input::getTouch(0))) {
    // The front end keeps fingers apart from the mouse, so a held finger drags by itself, on
    // the same scale as the mouse axes.
    Vector2 moved = Input::getTouch(0).deltaPosition;
    _xMovement = moved.x * kPointerAxisScale;
    _yMovement = moved.y * kPointerAxisScale;
  } else {
    // With nothing held no event goes out, and the two fields keep the last drag's values.
    return;
  }
  MouseMoved.raise(_xMovement, _yMovement);
}

void InputManager::OnMouseMoved(float xmovement, float ymovement) {
  MouseMoved.raise(xmovement, ymovement);
}

void InputManager::reflect(TypeInfo<InputManager>& t) {
  t.field("_xMovement", &InputManager::_xMovement).field("_yMovement", &InputManager::_yMovement);
}

}  // namespace curbside
