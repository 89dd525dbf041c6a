// Live input without a window: SDL events reach the input layer scaled and flipped, a finger
// on a button clicks it, and SDL's virtual game controller drives the pad state through the
// dead zone, hot-plugging and the user's SDL_GAMECONTROLLERCONFIG.
#include "engine/platform/sdl/sdl_input.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/input/input.h"
#include "engine/ui/ui_system.h"

namespace curbside {
namespace {

// Feeds SDL events to SdlInput and reads the outcome from the engine's input state, with no window
// open. LiveWorld joins the live source, the engine and the UI; a test passes events to handle(),
// or lets pumpEvents() collect them from SDL, and then runs a frame before it reads state().
// Fingers arrive as fractions of the window and the mouse in points of a 400 x 300 window, while
// results are pixels of an 800 x 600 screen with y up. The pad tests attach SDL virtual joysticks,
// which needs SDL initialised first.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// The which field separates a real mouse, here 0, from the copies SDL makes of touches, which
// carry SDL_TOUCH_MOUSEID.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.which = which;
  e.button.x = x;
  e.button.y = y;
  return e;
}

struct LiveWorld {
  LiveWorld() {
    registerUiTypes();
    auto source = std::make_unique<SdlInput>();
    // Taken before the move below empties source. The input layer owns the object from then on,
    // and this pointer only borrows it.
    sdl = source.get();
    installInput(engine, std::move(source)).setScreenSize(800, 600);
    // Lets a mouse press click buttons as a finger would. It also means that an unfiltered mouse
    // copy of a touch could show up as a second touch.
    ui.input().setMouseAsTouch(true);
    sdl->setWindowSize(400, 300, 800, 600);  // a high-density screen: two pixels a point
  }
  // Constant pixel size with anchors and pivot at zero makes r plain screen pixels from the bottom
  // left corner. The listener keeps a reference to clicks, so the counter must outlive the frames
  // that can click.
  Button& button(Rect r, int& clicks) {
    GameObject& canvas = GameObject::create("Canvas");
    canvas.addComponent<Canvas>().scaleMode = CanvasScaleMode::constantPixelSize;
    GameObject& o = GameObject::create("Play", &canvas.transform());
    RectTransform& rt = o.addComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
    rt.anchoredPosition = {r.x, r.y};
    rt.sizeDelta = {r.width, r.height};
    o.addComponent<Image>();
    Button& b = o.addComponent<Button>();
    b.onClick.addListener([&clicks] { ++clicks; });
    return b;
  }
  void frame() { engine.frame(1.0 / 60); }
  const InputState& state() { return ui.input().state(); }

  // The engine must stay declared before ui, whose initialiser passes it to installUi. Both are
  // ready when the constructor body runs.
  Engine engine;
  SdlInput* sdl = nullptr;
  UiSystem& ui = installUi(engine);
};

TEST(SdlInput, AFingerOnAButtonClicksItAndSdlsMouseCopyOfItIsIgnored) {
  LiveWorld w;
  int clicks = 0;
  w.button(Rect(100, 400, 200, 100), clicks);  // pixels 100..300 across, 400..500 up
  // Finger at 25% across, 20% down the window: pixel (200, 480) with y up.
  w.sdl->handle(finger(SDL_FINGERDOWN, 77, 0.25f, 0.2f));
  // The same spot as the finger: 25% of 400 is 100 and 20% of 300 is 60. The checks below want one
  // touch and no mouse button from the pair.
  w.sdl->handle(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 60, SDL_TOUCH_MOUSEID));
  w.frame();
  ASSERT_EQ(w.state().touchCount(), 1);
  // SDL's own id, 77, does not reach the game, which sees small ids counted from 0.
  EXPECT_EQ(w.state().touch(0).fingerId, 0);
  EXPECT_EQ(w.state().touch(0).position, Vector2(200, 480));
  EXPECT_FALSE(w.state().mouseButton(0));
  w.sdl->handle(finger(SDL_FINGERUP, 77, 0.25f, 0.2f));
  w.frame();
  EXPECT_EQ(clicks, 1);

  // A second finger while the first is down gets the next id.
  w.sdl->handle(finger(SDL_FINGERDOWN, 5, 0.9f, 0.9f));
  w.sdl->handle(finger(SDL_FINGERDOWN, 6, 0.1f, 0.1f));
  w.frame();
  ASSERT_EQ(w.state().touchCount(), 2);
  EXPECT_EQ(w.state().touch(1).fingerId, 1);
  // The new fingers land at pixels (720, 60) and (80, 540), both outside the button, so the count
  // stays at one.
  EXPECT_EQ(clicks, 1);
}

TEST(SdlInput, MouseAndKeysArriveInPixelsWithYUp) {
  LiveWorld w;
  int clicks = 0;
  w.button(Rect(0, 0, 100, 100), clicks);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_UP;
  w.sdl->handle(key);
  w.sdl->handle(mouseButton(SDL_MOUSEBUTTONDOWN, 20, 290));  // near the bottom left corner
  w.frame();
  EXPECT_TRUE(w.state().keyDown(Key::upArrow));
  // Two pixels a point: x is 20 * 2 = 40, and y is flipped before scaling, (300 - 290) * 2 = 20.
  EXPECT_EQ(w.state().mousePosition(), Vector2(40, 20));
  EXPECT_EQ(w.state().touchCount(), 1) << "the mouse stands in for a finger";
  key.type = SDL_KEYUP;
  w.sdl->handle(key);
  w.sdl->handle(mouseButton(SDL_MOUSEBUTTONUP, 20, 290));
  w.frame();
  EXPECT_TRUE(w.state().keyUp(Key::upArrow));
  EXPECT_EQ(clicks, 1);

  struct Case {
    SDL_Keycode code;
    Key key;
  };
  // Checks both ends of the letter and digit ranges, where an off-by-one would show. Keys without
  // a counterpart, such as F1 and the right shift, must give Key::none.
  for (auto c :
       {Case{SDLK_a, Key::a}, Case{SDLK_z, Key::z}, Case{SDLK_0, Key::digit0},
        Case{SDLK_9, Key::digit9}, Case{SDLK_LSHIFT, Key::leftShift}, Case{SDLK_RETURN, Key::enter},
        Case{SDLK_ESCAPE, Key::escape}, Case{SDLK_F1, Key::none}, Case{SDLK_RSHIFT, Key::none}})
    EXPECT_EQ(keyFromSdl(c.code), c.key) << SDL_GetKeyName(c.code);
}

// SDL with only its controller part, as the tests need no window for it.
class VirtualPad : public ::testing::Test {
 protected:
  // Where SDL cannot start its controller part the test is skipped, not failed, and its body does
  // not run.
  void SetUp() override {
    if (SDL_Init(SDL_INIT_GAMECONTROLLER) != 0) GTEST_SKIP() << SDL_GetError();
  }
  // Quitting also drops virtual pads still attached, so the next test starts without them. A
  // test's LiveWorld is a local of its body and is destroyed before this runs.
  void TearDown() override { SDL_Quit(); }

  // The controller type with SDL's full set of axes and buttons lets tests address them by the
  // SDL_CONTROLLER constants. The caller must close the returned joystick; it is null if attaching
  // or opening fails.
  static SDL_Joystick* attach(bool withRumble = false) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Test Pad";
    if (withRumble) {
      // SDL takes a plain C function pointer here, so the lambda cannot capture and stores the
      // value in a static member. Returning 0 reports success to SDL.
      desc.Rumble = [](void*, Uint16 low, Uint16) {
        lastRumble = low;
        return 0;
      };
    }
    int index = SDL_JoystickAttachVirtualEx(&desc);
    return index < 0 ? nullptr : SDL_JoystickOpen(index);
  }
  // One frame with the pad's new values.
  void step(LiveWorld& w) {
    // Must come before the frame, so that the pad's changes are already in when the frame takes
    // its input.
    w.sdl->pumpEvents({});
    w.frame();
  }
  static inline Uint16 lastRumble = 0;
};

TEST_F(VirtualPad, SticksAndTriggersPassTheDeadZoneAndPadsComeAndGo) {
  LiveWorld w;
  SDL_Joystick* stick = attach();
  ASSERT_NE(stick, nullptr) << SDL_GetError();
  // The new pad is noticed only once events are pumped.
  step(w);
  ASSERT_TRUE(w.state().gamepad().has_value());

  struct Case {
    float raw, expected;
  };
  // The expected values follow from a dead zone of 0.2 with the rest stretched to full range: (0.6
  // - 0.2) / (1 - 0.2) = 0.5. The edge value 0.2 itself still gives 0, and the sign is kept.
  for (auto c :
       {Case{0.1f, 0}, Case{0.2f, 0}, Case{0.6f, 0.5f}, Case{1.0f, 1.0f}, Case{-0.6f, -0.5f}}) {
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX,
                               static_cast<Sint16>(c.raw * 32767));
    // SDL spreads a trigger's 0..1 over the joystick axis's whole range.
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT,
                               static_cast<Sint16>((2 * std::fabs(c.raw) - 1) * 32767));
    step(w);
    EXPECT_NEAR(w.state().gamepad()->steer, c.expected, 1e-3f) << "raw " << c.raw;
    // The trigger gets the magnitude of raw. For -0.6 the axis is set to (2 * 0.6 - 1) * 32767 =
    // 6553, which SDL reads as 0.6 and the dead zone turns into 0.5.
    EXPECT_NEAR(w.state().gamepad()->throttle, std::fabs(c.expected), 1e-3f) << "raw " << c.raw;
  }
  w.sdl->setDeadZone(0.5f);
  // Under the earlier dead zone 0.4 would steer (0.4 - 0.2) / 0.8 = 0.25, so a zero shows that the
  // new setting is in use.
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(0.4f * 32767));
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
  step(w);
  EXPECT_EQ(w.state().gamepad()->steer, 0);
  EXPECT_TRUE(w.state().gamepadButtonDown(GamepadButton::south));

  SDL_JoystickClose(stick);
  // Takes a device index, not the joystick, and so counts on the virtual pad being device 0.
  SDL_JoystickDetachVirtual(0);
  step(w);
  EXPECT_FALSE(w.state().gamepad().has_value()) << "unplugged";
  stick = attach();
  step(w);
  EXPECT_TRUE(w.state().gamepad().has_value()) << "plugged in again";
  SDL_JoystickClose(stick);
}

TEST_F(VirtualPad, RumbleReachesPadsThatHaveIt) {
  LiveWorld w;
  EXPECT_FALSE(w.sdl->rumble(1, 100)) << "no pad";
  SDL_Joystick* plain = attach();
  step(w);
  // A pad is connected now, but it has no Rumble callback, so the call must still report that
  // nothing shook.
  EXPECT_FALSE(w.sdl->rumble(1, 100));
  SDL_JoystickClose(plain);
  SDL_JoystickDetachVirtual(0);
  SDL_Joystick* shaking = attach(true);
  step(w);
  EXPECT_TRUE(w.sdl->rumble(0.5f, 100));
  // Half of the 16-bit range is 0.5 * 65535 = 32767.5; the tolerance leaves room for either
  // rounding.
  EXPECT_NEAR(lastRumble, 32767, 2);
  SDL_JoystickClose(shaking);
}

// SDL is started twice. The first run only learns the GUID of the virtual pad; the mapping is then
// put in the environment, because SDL reads it when its controller part starts. This is a plain
// TEST since the fixture would start SDL too early.
TEST(SdlInputMapping, TheUsersControllerConfigDecidesTheButtons) {
  ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  // A plain joystick: only the user's mapping makes it a game controller.
  desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
  desc.naxes = 2;
  desc.nbuttons = 2;
  // These ids become part of the GUID. The second attach reuses desc unchanged, so the mapping
  // built from the first GUID fits it.
  desc.vendor_id = 0x1234;
  desc.product_id = 0x5678;
  desc.name = "Remapped Pad";
  int index = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(index, 0) << SDL_GetError();
  char guid[64];
  SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
  SDL_Quit();

  // Joystick button 0 is the pad's east button, and axis 1 steers.
  std::string mapping = std::string(guid) + ",Remapped Pad,b:b0,a:b1,leftx:a1,platform:Linux,";
  setenv("SDL_GAMECONTROLLERCONFIG", mapping.c_str(), 1);
  ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  {
    // The inner scope destroys the world, and SdlInput with it, while SDL is still running.
    LiveWorld w;
    index = SDL_JoystickAttachVirtualEx(&desc);
    SDL_Joystick* stick = SDL_JoystickOpen(index);
    SDL_JoystickSetVirtualButton(stick, 0, 1);
    // Only the user's mapping puts steering on axis 1, so full steer below shows that it was
    // applied.
    SDL_JoystickSetVirtualAxis(stick, 1, 32767);
    w.sdl->pumpEvents({});
    w.frame();
    ASSERT_TRUE(w.state().gamepad().has_value());
    EXPECT_TRUE(w.state().gamepadButton(GamepadButton::east));
    EXPECT_FALSE(w.state().gamepadButton(GamepadButton::south));
    EXPECT_EQ(w.state().gamepad()->steer, 1);
    SDL_JoystickClose(stick);
  }
  // Removed so that controller tests run later in this process get SDL's usual mapping.
  unsetenv("SDL_GAMECONTROLLERCONFIG");
  SDL_Quit();
}

}  // namespace
}  // namespace curbside
