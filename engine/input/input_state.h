// InputState: one frame's view of every device, built from that frame's events. Keys and
// buttons that went down or up this frame, movement since the last frame and touch phases stay
// the same for the whole frame.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/input/input_event.h"

namespace curbside {

enum class TouchPhase { began, moved, stationary, ended, canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 deltaPosition;  // since the last frame; zero in the frame the touch began
  TouchPhase phase = TouchPhase::began;
};

// A press or release of the primary pointer (mouse button 0, id kMousePointerId) or of a finger
// (id = finger id), in the order they happened this frame; the UI routes these.
struct PointerEvent {
  enum class Kind { down, up, cancel };
  int pointerId = 0;
  Kind kind = Kind::down;
  Vector2 position;
};

inline constexpr int kMousePointerId = -1;
inline constexpr int kMouseButtonCount = 3;
// Pointer axes are pixels times this; the wheel axis is notches times this.
inline constexpr float kPointerAxisScale = 0.1f;

class InputState {
 public:
  // Clears what only lasts one frame, then applies the frame's events in order.
  void beginFrame();
  void apply(const InputEvent& event);

  // A key that goes down and up within one frame reads as down and up, but not held.
  bool key(Key k) const { return bits(keys_, k) & kHeld; }
  bool keyDown(Key k) const { return bits(keys_, k) & kDown; }
  bool keyUp(Key k) const { return bits(keys_, k) & kUp; }
  bool anyKey() const;
  bool anyKeyDown() const;

  // Buttons 0 left, 1 right, 2 middle; others read as not pressed.
  bool mouseButton(int button) const { return mouseBits(button) & kHeld; }
  bool mouseButtonDown(int button) const { return mouseBits(button) & kDown; }
  bool mouseButtonUp(int button) const { return mouseBits(button) & kUp; }
  Vector2 mousePosition() const { return mousePosition_; }
  // Pixels moved by pointerMove events this frame (placing the pointer with a press is not).
  Vector2 mouseDelta() const { return mouseDelta_; }
  float scrollDelta() const { return scroll_; }

  // "Mouse X", "Mouse Y" (movement × kPointerAxisScale, y up), "Mouse ScrollWheel" (notches ×
  // kPointerAxisScale), "Horizontal" (right/D minus left/A), "Vertical" (up/W minus down/S);
  // nullopt for any other name.
  std::optional<float> axis(std::string_view name) const;

  // Real touches in the order they began; with mouseAsTouch and no real touch, the held mouse
  // (button 0) is finger 0.
  int touchCount() const;
  Touch touch(int index) const;  // an engine error outside 0..touchCount()-1
  void setMouseAsTouch(bool on) { mouseAsTouch_ = on; }
  // Fingers on a touch screen, never the mouse standing in for one.
  int fingerCount() const { return static_cast<int>(touches_.size()); }
  bool mouseAsTouch() const { return mouseAsTouch_; }

  // The pad, or none when no pad is connected.
  const std::optional<GamepadState>& gamepad() const { return gamepad_; }
  bool gamepadButton(GamepadButton b) const { return gamepad_ && gamepad_->button(b); }
  bool gamepadButtonDown(GamepadButton b) const {
    return gamepadButton(b) && !(previousPadButtons_ >> static_cast<int>(b) & 1u);
  }
  bool gamepadButtonUp(GamepadButton b) const {
    return !gamepadButton(b) && (previousPadButtons_ >> static_cast<int>(b) & 1u);
  }

  const std::vector<PointerEvent>& pointerEvents() const { return pointerEvents_; }
  // Where a pointer is now: the mouse, or a real touch that has not ended.
  std::optional<Vector2> pointerPosition(int pointerId) const;
  const std::vector<Touch>& realTouches() const { return touches_; }

 private:
  static constexpr std::uint8_t kHeld = 1, kDown = 2, kUp = 4;
  template <std::size_t N>
  static std::uint8_t bits(const std::array<std::uint8_t, N>& table, Key k) {
    auto i = static_cast<std::size_t>(k);
    return i < N ? table[i] : 0;
  }
  std::uint8_t mouseBits(int button) const {
    return button >= 0 && button < kMouseButtonCount ? mouse_[button] : 0;
  }
  static void press(std::uint8_t& b) {
    if (!(b & kHeld)) b |= kDown | kHeld;
  }
  static void release(std::uint8_t& b) {
    if (b & kHeld) b = static_cast<std::uint8_t>((b & ~kHeld) | kUp);
  }
  Touch* findTouch(int finger);

  std::array<std::uint8_t, kKeyCount> keys_{};
  std::array<std::uint8_t, kMouseButtonCount> mouse_{};
  Vector2 mousePosition_, mouseDelta_;
  float scroll_ = 0;
  std::vector<Touch> touches_;
  std::optional<GamepadState> gamepad_;
  std::uint32_t previousPadButtons_ = 0;
  std::vector<PointerEvent> pointerEvents_;
  bool mouseAsTouch_ = false;
};

}  // namespace curbside
