// SDL events into input events, and game controllers into the pad state.
#include "engine/platform/sdl/sdl_input.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace curbside {

// Turns SDL events into the engine's input events and reads game controllers. dispatch offers an
// event to handle, which queues keys, mouse and touches in pending_ in order of arrival; what
// handle refuses goes to the caller's callback. poll then moves the queue out and empties it.
// Controllers bypass the queue: poll reads the whole state of the first open pad and reports it
// only when it has changed. Positions become pixels with y counted up from the bottom, so
// setWindowSize has to be called again after a resize.
Key keyFromSdl(SDL_Keycode code) {
  // Relies on Key listing its letters, and below its digits, consecutively as SDL does: SDLK_c is
  // two past SDLK_a and gives Key::a plus 2. Reordering the enum would break this mapping.
  if (code >= SDLK_a && code <= SDLK_z)
    return static_cast<Key>(static_cast<int>(Key::a) + (code - SDLK_a));
  if (code >= SDLK_0 && code <= SDLK_9)
    return static_cast<Key>(static_cast<int>(Key::digit0) + (code - SDLK_0));
  switch (code) {
    case SDLK_UP:
      return Key::upArrow;
    case SDLK_DOWN:
      return Key::downArrow;
    case SDLK_LEFT:
      return Key::leftArrow;
    case SDLK_RIGHT:
      return Key::rightArrow;
    case SDLK_LSHIFT:
      return Key::leftShift;
    case SDLK_SPACE:
      return Key::space;
    case SDLK_ESCAPE:
      return Key::escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::enter;
    default:
      return Key::none;
  }
}

SdlInput::SdlInput(float deadZone) {
  setDeadZone(deadZone);
}

SdlInput::~SdlInput() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
}

void SdlInput::setDeadZone(float deadZone) {
  // NaN is replaced first because std::clamp would let it through. The upper limit keeps the dead
  // zone short of full deflection.
  deadZone_ = std::isnan(deadZone) ? kDefaultDeadZone : std::clamp(deadZone, 0.0f, 0.95f);
}

void SdlInput::setWindowSize(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight) {
  pixelWidth_ = std::max(pixelWidth, 1);
  pixelHeight_ = std::max(pixelHeight, 1);
  // The window sizes are divisors, hence the floor of 1. A 1280-wide window with 2560 pixels gives
  // a scale of 2.
  scaleX_ = static_cast<float>(pixelWidth_) / static_cast<float>(std::max(windowWidth, 1));
  scaleY_ = static_cast<float>(pixelHeight_) / static_cast<float>(std::max(windowHeight, 1));
}

Vector2 SdlInput::windowPoint(int x, int y) const {
  // SDL counts y down from the top. With a scale of 2 and 1440 pixels of height, window point
  // (100, 50) becomes (200, 1340).
  return {static_cast<float>(x) * scaleX_,
          static_cast<float>(pixelHeight_) - static_cast<float>(y) * scaleY_};
}

// Fingers come as shares of the window, y down.
Vector2 SdlInput::fingerPoint(float x, float y) const {
  // Clamping keeps a finger reported outside the window on its edge: (1.2, 0.25) at 2560x1440
  // gives (2560, 1080).
  return {std::clamp(x, 0.0f, 1.0f) * static_cast<float>(pixelWidth_),
          (1.0f - std::clamp(y, 0.0f, 1.0f)) * static_cast<float>(pixelHeight_)};
}

// SDL's finger ids are large and arbitrary; the game sees the smallest free small number.
int SdlInput::fingerId(SDL_FingerID finger, bool create) {
  if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
  // Moves and lifts do not create a number, so a finger whose press was never seen is ignored.
  if (!create) return -1;
  int id = 0;
  // With 0 and 2 in use, the search settles on 1. Lifting a finger erases its entry, so its number
  // can serve a later touch.
  while (std::any_of(fingers_.begin(), fingers_.end(), [&](auto& f) { return f.second == id; }))
    ++id;
  fingers_[finger] = id;
  return id;
}

// True means the event belongs to input, even when nothing was queued for it, as with an unmapped
// key; false lets dispatch pass it on to the window.
bool SdlInput::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.key.repeat) return true;
      Key k = keyFromSdl(e.key.keysym.sym);
      if (k != Key::none)
        pending_.push_back(e.type == SDL_KEYDOWN ? InputEvent::keyDown(k) : InputEvent::keyUp(k));
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Touches arrive as fingers; SDL's mouse copies of them would press twice.
      if (e.button.which == SDL_TOUCH_MOUSEID) return true;
      int button = e.button.button == SDL_BUTTON_LEFT     ? 0
                   : e.button.button == SDL_BUTTON_RIGHT  ? 1
                   : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                          : -1;
      if (button < 0) return true;
      Vector2 at = windowPoint(e.button.x, e.button.y);
      pending_.push_back(e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::pointerDown(at, button)
                                                       : InputEvent::pointerUp(at, button));
      return true;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID)
        pending_.push_back(InputEvent::pointerMove(windowPoint(e.motion.x, e.motion.y)));
      return true;
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return true;
      float notches = e.wheel.preciseY;
      // A flipped wheel event carries reversed values, as with natural scrolling; negating them
      // restores the usual sign.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      if (notches != 0) pending_.push_back(InputEvent::scrolled(notches));
      return true;
    }
    case SDL_FINGERDOWN: {
      Vector2 at = fingerPoint(e.tfinger.x, e.tfinger.y);
      pending_.push_back(InputEvent::touchBegin(fingerId(e.tfinger.fingerId, true), at));
      return true;
    }
    case SDL_FINGERMOTION: {
      int id = fingerId(e.tfinger.fingerId, false);
      if (id >= 0)
        pending_.push_back(InputEvent::touchMove(id, fingerPoint(e.tfinger.x, e.tfinger.y)));
      return true;
    }
    case SDL_FINGERUP: {
      int id = fingerId(e.tfinger.fingerId, false);
      if (id >= 0) {
        pending_.push_back(InputEvent::touchEnd(id, fingerPoint(e.tfinger.x, e.tfinger.y)));
        fingers_.erase(e.tfinger.fingerId);
      }
      return true;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // For an added pad this field is a device index, for a removed one an instance id. Indices
      // shift as devices come and go, so pads_ is keyed by instance id.
      openPad(e.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      closePad(e.cdevice.which);
      return true;
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERDEVICEREMAPPED:
      return true;  // read whole from the pad each frame
    default:
      return false;
  }
}

void SdlInput::pumpEvents(const std::function<void(const SDL_Event&)>& other) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) dispatch(e, other);
}

void SdlInput::dispatch(const SDL_Event& e, const std::function<void(const SDL_Event&)>& other) {
  // F11 belongs to the window (full screen), not to the game's keys.
  const bool windowKey = e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11;
  // Only the press of F11 goes round handle; its release is taken there as an unmapped key.
  if ((windowKey || !handle(e)) && other) other(e);
}

void SdlInput::openPad(int deviceIndex) {
  SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  for (auto& [id, pad] : pads_)
    if (id == instance) return;  // SDL reports pads present at start-up again
  SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
  if (!pad) {
    Log::warning(std::string("a game controller could not be opened: ") + SDL_GetError());
    return;
  }
  const char* name = SDL_GameControllerName(pad);
  Log::info(std::string("game controller connected: ") + (name ? name : "unnamed"));
  pads_.emplace_back(instance, pad);
}

void SdlInput::closePad(SDL_JoystickID instance) {
  for (auto it = pads_.begin(); it != pads_.end(); ++it) {
    if (it->first != instance) continue;
    SDL_GameControllerClose(it->second);
    pads_.erase(it);
    Log::info("game controller disconnected");
    return;
  }
}

std::optional<GamepadState> SdlInput::readPad() const {
  if (pads_.empty()) return std::nullopt;
  // The pad opened earliest is the one in use; when it is removed, the next in pads_ takes over.
  SDL_GameController* pad = pads_.front().second;
  auto axis = [&](SDL_GameControllerAxis a) {
    // SDL's axes run from -32768 to 32767, so the lowest value comes out just under -1 and needs
    // the clamp.
    float v = static_cast<float>(SDL_GameControllerGetAxis(pad, a)) / 32767.0f;
    return applyDeadZone(std::clamp(v, -1.0f, 1.0f), deadZone_);
  };
  auto held = [&](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(pad, b) != 0; };
  GamepadState s;
  s.steer = axis(SDL_CONTROLLER_AXIS_LEFTX);
  // The d-pad overrides the stick with full steering. With both directions held, right wins
  // because it is tested last.
  if (held(SDL_CONTROLLER_BUTTON_DPAD_LEFT)) s.steer = -1;
  if (held(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) s.steer = 1;
  s.throttle = std::max(0.0f, axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
  s.brake = std::max(0.0f, axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT));
  static constexpr std::pair<GamepadButton, SDL_GameControllerButton> kButtons[] = {
      {GamepadButton::south, SDL_CONTROLLER_BUTTON_A},
      {GamepadButton::east, SDL_CONTROLLER_BUTTON_B},
      {GamepadButton::west, SDL_CONTROLLER_BUTTON_X},
      {GamepadButton::north, SDL_CONTROLLER_BUTTON_Y},
      {GamepadButton::leftShoulder, SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
      {GamepadButton::rightShoulder, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
      {GamepadButton::back, SDL_CONTROLLER_BUTTON_BACK},
      {GamepadButton::start, SDL_CONTROLLER_BUTTON_START},
  };
  for (auto [ours, theirs] : kButtons) s.setButton(ours, held(theirs));
  return s;
}

void SdlInput::poll(std::vector<InputEvent>& out) {
  out.insert(out.end(), pending_.begin(), pending_.end());
  pending_.clear();
  std::optional<GamepadState> pad = readPad();
  // The first poll always enters here, but sends nothing if there is no pad, so a game without one
  // gets no pad event. After that a change is sent once, including the empty state when the last
  // pad is unplugged.
  if (!padReported_ || pad != lastPad_) {
    if (padReported_ || pad) out.push_back(InputEvent::gamepadState(pad));
    lastPad_ = pad;
    padReported_ = true;
  }
}

bool SdlInput::rumble(float strength, int milliseconds) {
  if (pads_.empty()) return false;
  SDL_GameController* pad = pads_.front().second;
  if (!SDL_GameControllerHasRumble(pad)) return false;
  // Both motors get the same level: 0.75 becomes 49151 of 65535. A new rumble replaces one still
  // running.
  auto level = static_cast<Uint16>(std::clamp(strength, 0.0f, 1.0f) * 65535.0f);
  return SDL_GameControllerRumble(pad, level, level,
                                  static_cast<Uint32>(std::max(milliseconds, 0))) == 0;
}

}  // namespace curbside
