// Building a frame's input state from its events.
#include "engine/input/input_state.h"

#include <algorithm>
#include <string>

#include "engine/core/engine_error.h"

namespace curbside {

void InputState::beginFrame() {
  for (auto& b : keys_) b &= kHeld;
  for (auto& b : mouse_) b &= kHeld;
  mouseDelta_ = {};
  scroll_ = 0;
  pointerEvents_.clear();
  std::erase_if(touches_, [](const Touch& t) {
    return t.phase == TouchPhase::ended || t.phase == TouchPhase::canceled;
  });
  for (Touch& t : touches_) {
    t.phase = TouchPhase::stationary;
    t.deltaPosition = {};
  }
  // Saved before this frame's gamepad events arrive, so the button down and up queries can compare
  // the two frames. No pad counts as no buttons, so unplugging one reads as releasing whatever was
  // held.
  previousPadButtons_ = gamepad_ ? gamepad_->buttons : 0;
}

Touch* InputState::findTouch(int finger) {
  for (Touch& t : touches_)
    if (t.fingerId == finger) return &t;
  return nullptr;
}

void InputState::apply(const InputEvent& e) {
  using Kind = InputEvent::Kind;
  switch (e.kind) {
    case Kind::keyDown:
    case Kind::keyUp: {
      auto i = static_cast<std::size_t>(e.key);
      if (e.key == Key::none || i >= keys_.size()) return;
      e.kind == Kind::keyDown ? press(keys_[i]) : release(keys_[i]);
      return;
    }
    case Kind::pointerDown:
    case Kind::pointerUp: {
      mousePosition_ = e.position;
      // The position above is taken even from a button that is not tracked.
      if (e.button < 0 || e.button >= kMouseButtonCount) return;
      std::uint8_t& b = mouse_[e.button];
      // Read before press or release changes the bit, so a repeated pointerDown or a stray
      // pointerUp adds no pointer event.
      bool wasHeld = b & kHeld;
      if (e.kind == Kind::pointerDown) {
        press(b);
        if (e.button == 0 && !wasHeld)
          pointerEvents_.push_back({kMousePointerId, PointerEvent::Kind::down, e.position});
      } else {
        release(b);
        if (e.button == 0 && wasHeld)
          pointerEvents_.push_back({kMousePointerId, PointerEvent::Kind::up, e.position});
      }
      return;
    }
    case Kind::pointerMove:
      // Sums the steps of the frame: moves from x 10 to 15 and then to 12 give 5 - 3 = 2.
      mouseDelta_ += e.position - mousePosition_;
      mousePosition_ = e.position;
      return;
    case Kind::scroll:
      scroll_ += e.scroll;
      return;
    case Kind::touchBegin: {
      // A finger id the device reuses without an end restarts that touch.
      Touch* t = findTouch(e.button);
      // findTouch also finds a touch that ended earlier this frame, so the list holds at most one
      // entry per finger id.
      if (!t) t = &touches_.emplace_back();
      *t = {e.button, e.position, {}, TouchPhase::began};
      pointerEvents_.push_back({e.button, PointerEvent::Kind::down, e.position});
      return;
    }
    case Kind::touchMove:
    case Kind::touchEnd: {
      Touch* t = findTouch(e.button);
      if (!t || t->phase == TouchPhase::ended || t->phase == TouchPhase::canceled) return;
      // A touch that began this frame keeps its began phase and zero delta while its position
      // follows the finger, so readers still see the start.
      if (t->phase != TouchPhase::began) t->deltaPosition += e.position - t->position;
      t->position = e.position;
      if (e.kind == Kind::touchEnd) {
        // A touch that begins and ends within one frame shows only as ended here, but
        // pointerEvents_ has both its down and its up.
        t->phase = TouchPhase::ended;
        pointerEvents_.push_back({e.button, PointerEvent::Kind::up, e.position});
      } else if (t->phase != TouchPhase::began) {
        t->phase = TouchPhase::moved;
      }
      return;
    }
    case Kind::touchCancel: {
      Touch* t = findTouch(e.button);
      if (!t || t->phase == TouchPhase::ended || t->phase == TouchPhase::canceled) return;
      t->phase = TouchPhase::canceled;
      // Cancel events are made without a position, so the last known one is reported.
      pointerEvents_.push_back({e.button, PointerEvent::Kind::cancel, t->position});
      return;
    }
    case Kind::gamepad:
      // Replaces the whole state, so the last gamepad event of a frame decides.
      gamepad_ = e.gamepad;
      return;
  }
}

// Covers keys only; mouse and pad buttons do not count.
bool InputState::anyKey() const {
  return std::any_of(keys_.begin(), keys_.end(), [](std::uint8_t b) { return b & kHeld; });
}

bool InputState::anyKeyDown() const {
  return std::any_of(keys_.begin(), keys_.end(), [](std::uint8_t b) { return b & kDown; });
}

std::optional<float> InputState::axis(std::string_view name) const {
  // Two keys for the same side count once and opposite sides cancel: right arrow and D give 1, and
  // adding left arrow gives 0.
  auto pair = [this](Key plus, Key plusAlt, Key minus, Key minusAlt) {
    float v = 0;
    if (key(plus) || key(plusAlt)) v += 1;
    if (key(minus) || key(minusAlt)) v -= 1;
    return v;
  };
  if (name == "Mouse X") return mouseDelta_.x * kPointerAxisScale;
  if (name == "Mouse Y") return mouseDelta_.y * kPointerAxisScale;
  if (name == "Mouse ScrollWheel") return scroll_ * kPointerAxisScale;
  if (name == "Horizontal") return pair(Key::rightArrow, Key::d, Key::leftArrow, Key::a);
  if (name == "Vertical") return pair(Key::upArrow, Key::w, Key::downArrow, Key::s);
  return std::nullopt;
}

int InputState::touchCount() const {
  if (!touches_.empty() || !mouseAsTouch_) return static_cast<int>(touches_.size());
  return (mouse_[0] & (kHeld | kUp)) ? 1 : 0;
}

Touch InputState::touch(int index) const {
  if (index < 0 || index >= touchCount())
    throw EngineError("touch " + std::to_string(index) + " does not exist (" +
                      std::to_string(touchCount()) + " touches)");
  if (!touches_.empty()) return touches_[index];
  Touch t{0, mousePosition_, mouseDelta_, TouchPhase::stationary};
  // Checked before the held bit, so a click pressed and released within one frame reads as began.
  if (mouse_[0] & kDown) {
    t.phase = TouchPhase::began;
    t.deltaPosition = {};
  } else if (!(mouse_[0] & kHeld)) {
    // touchCount() has already required held or up, so a button that is not held was released this
    // frame.
    t.phase = TouchPhase::ended;
  } else if (mouseDelta_ != Vector2{}) {
    t.phase = TouchPhase::moved;
  }
  return t;
}

// The mouse always has a position, pressed or not, while an id that matches no listed touch gives
// nullopt.
std::optional<Vector2> InputState::pointerPosition(int pointerId) const {
  if (pointerId == kMousePointerId) return mousePosition_;
  for (const Touch& t : touches_)
    if (t.fingerId == pointerId) return t.position;
  return std::nullopt;
}

}  // namespace curbside
