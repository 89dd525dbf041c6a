// SdlInput: the live input source. Translates SDL's keyboard, mouse, finger and game controller
// events into the input layer's events, with positions in window pixels (origin bottom left),
// and keeps the pads SDL finds (hot-plugged) with a dead zone on sticks and triggers.
#pragma once

#include <SDL2/SDL.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "engine/input/input_source.h"

namespace curbside {

class SdlInput : public InputSource {
 public:
  static constexpr float kDefaultDeadZone = 0.2f;

  explicit SdlInput(float deadZone = kDefaultDeadZone);
  ~SdlInput() override;
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  // 0..0.95; stick and trigger travel below it reads as none.
  void setDeadZone(float deadZone);
  float deadZone() const { return deadZone_; }
  // The window in SDL's coordinates and its drawable in pixels; events are scaled between them.
  void setWindowSize(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight);

  // Translates one SDL event; false for events that are not input (window, quit, ...).
  bool handle(const SDL_Event& event);
  // Drains SDL's queue: input events are translated, every other event goes to `other`.
  void pumpEvents(const std::function<void(const SDL_Event&)>& other);
  // One event: to the input state, or to `other` when it is not input (F11 goes to `other` too).
  void dispatch(const SDL_Event& event, const std::function<void(const SDL_Event&)>& other);

  // The frame's events, then the pad's state when it changed.
  void poll(std::vector<InputEvent>& out) override;

  // Rumble on the pad in use at a strength of 0..1; false when there is no pad that has it.
  bool rumble(float strength, int milliseconds);
  bool hasGamepad() const { return !pads_.empty(); }

 private:
  Vector2 windowPoint(int x, int y) const;
  Vector2 fingerPoint(float x, float y) const;
  int fingerId(SDL_FingerID finger, bool create);
  void openPad(int deviceIndex);
  void closePad(SDL_JoystickID instance);
  std::optional<GamepadState> readPad() const;

  float deadZone_;
  float scaleX_ = 1, scaleY_ = 1;
  int pixelWidth_ = 1, pixelHeight_ = 1;
  std::vector<InputEvent> pending_;
  std::map<SDL_FingerID, int> fingers_;
  std::vector<std::pair<SDL_JoystickID, SDL_GameController*>> pads_;  // first one plays
  std::optional<GamepadState> lastPad_;
  bool padReported_ = false;
};

// The input layer's key for an SDL key code, or Key::none for keys the game does not read.
Key keyFromSdl(SDL_Keycode code);

}  // namespace curbside
