// The frame snapshot: presses and releases for one frame, touches, axes, the pad, the facade.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/input_types.h"

namespace curbside {
namespace {

// Counts the frames in which a key reads as down, from update and late update alike.
class KeyWatcher : public Behaviour {
 public:
  // Each getKeyDown result is added as 0 or 1, so the two frame counters hold a number of frames.
  // The field presses is raised only through press(), which the scene's KeyTrigger calls by name.
  int downInUpdate = 0, downInLateUpdate = 0, presses = 0;
  void update() override { downInUpdate += Input::getKeyDown(Key::o); }
  void lateUpdate() override { downInLateUpdate += Input::getKeyDown(Key::o); }
  void press() { ++presses; }
  // The string is what a scene file writes under "operation", so it must match the "press" in the
  // JSON loaded below.
  static void reflect(TypeInfo<KeyWatcher>& t) { t.operation("press", &KeyWatcher::press); }
};

// Each test gets its own engine with a scripted source in place of real devices. A test pushes
// events into source, calls frame() to have them taken in, then reads state() or the static Input
// calls.
class InputFrames : public ::testing::Test {
 protected:
  void frame() { engine.frame(1.0 / 60.0); }
  const InputState& state() const { return input.state(); }
  // These three are initialised in the order they are declared: input needs the engine and source
  // needs input, so the order must stay.
  Engine engine;
  Input& input = installInput(engine);
  ScriptedInputSource& source = *input.scripted();
};

TEST_F(InputFrames, DownAndUpLastOneFrameAndHeldLastsInBetween) {
  // Wraps one button-like input, so that the same steps can be run on a key and on a mouse button.
  struct Device {
    const char* name;
    // The bool is true for a press and false for a release.
    std::function<void(ScriptedInputSource&, bool)> push;
    std::function<bool(const InputState&)> held, down, up;
  };
  const Device devices[] = {
      {"key",
       [](ScriptedInputSource& s, bool d) { d ? s.keyDown(Key::space) : s.keyUp(Key::space); },
       [](const InputState& i) { return i.key(Key::space); },
       [](const InputState& i) { return i.keyDown(Key::space); },
       [](const InputState& i) { return i.keyUp(Key::space); }},
      {"right mouse button",
       [](ScriptedInputSource& s, bool d) {
         d ? s.pointerDown({5, 5}, 1) : s.pointerUp({5, 5}, 1);
       },
       [](const InputState& i) { return i.mouseButton(1); },
       [](const InputState& i) { return i.mouseButtonDown(1); },
       [](const InputState& i) { return i.mouseButtonUp(1); }},
  };
  struct Step {
    int push;  // 1 down, 0 up, -1 nothing
    bool held, down, up;
  };
  // Frame 1 presses and frame 2 only holds. The second press on frame 3 gives no new down edge,
  // because the button is already held. Frame 4 releases, and the repeated release on frame 6
  // gives no second up edge.
  const Step steps[] = {{1, true, true, false},    {-1, true, false, false},
                        {1, true, false, false},   {0, false, false, true},
                        {-1, false, false, false}, {0, false, false, false}};
  for (const Device& d : devices) {
    int frameNo = 0;
    for (const Step& s : steps) {
      // A push of -1 sends nothing, so the frame runs on what was held before.
      if (s.push >= 0) d.push(source, s.push == 1);
      frame();
      ++frameNo;
      EXPECT_EQ(d.held(state()), s.held) << d.name << " frame " << frameNo;
      EXPECT_EQ(d.down(state()), s.down) << d.name << " frame " << frameNo;
      EXPECT_EQ(d.up(state()), s.up) << d.name << " frame " << frameNo;
    }
  }

  // Down and up inside one frame: both seen, never held.
  source.keyDown(Key::a).keyUp(Key::a);
  frame();
  EXPECT_TRUE(state().keyDown(Key::a) && state().keyUp(Key::a));
  EXPECT_FALSE(state().key(Key::a));
}

TEST_F(InputFrames, EveryHookOfTheFrameSeesTheSamePressAndNextFramesLaterPushes) {
  // Both component types must be registered before the scene loads, because the JSON names them.
  registerInputTypes();
  TypeRegistry::instance().add<KeyWatcher>("KeyWatcher");
  ASSERT_TRUE(engine.scenes().loadFromText(R"({"objects": [{"name": "W", "components": [
      {"type": "KeyWatcher"},
      {"type": "KeyTrigger", "key": "O", "onKeyDown": [{"target": "W", "operation": "press"}]}]}]})"));
  KeyWatcher& w = *engine.world().find("W")->getComponent<KeyWatcher>();
  // Each nextFrame() closes one frame's events: O goes down on frame 1, frame 2 has nothing, and
  // frame 3 releases and presses again. That release is what makes the second press a new edge.
  source.keyDown(Key::o).nextFrame().nextFrame().keyUp(Key::o).keyDown(Key::o);
  // The script fills three frames; the fourth shows that the last press is not counted again.
  for (int i = 0; i < 4; ++i) frame();
  EXPECT_EQ(w.downInUpdate, 2) << "pressed on frame 1 and again on frame 3";
  EXPECT_EQ(w.downInLateUpdate, 2);
  EXPECT_EQ(w.presses, 2);
  EXPECT_TRUE(source.idle());
}

TEST_F(InputFrames, TouchesGoThroughTheirPhasesWithDeltasSinceTheLastFrame) {
  // The expected phase, position and delta belong to touch 0 and are not read when count is 0.
  struct Step {
    std::function<void(ScriptedInputSource&)> push;
    int count;
    TouchPhase phase;
    Vector2 position, delta;
  };
  const Step steps[] = {
      {[](auto& s) {
         s.touchBegin(3, {10, 10});
       },
       1,
       TouchPhase::began,
       {10, 10},
       {0, 0}},
      {[](auto&) {}, 1, TouchPhase::stationary, {10, 10}, {0, 0}},
      {[](auto& s) {
         // The delta spans the whole frame, not the last move: (18, 16) minus last frame's (10,
         // 10) is (8, 6), where the second move alone would give (3, 4).
         s.touchMove(3, {15, 12}).touchMove(3, {18, 16});
       },
       1,
       TouchPhase::moved,
       {18, 16},
       {8, 6}},
      {[](auto&) {}, 1, TouchPhase::stationary, {18, 16}, {0, 0}},
      {[](auto& s) {
         // An ended touch stays in the list for one more frame, with the movement up to where it
         // was lifted: 20 - 18 = 2.
         s.touchEnd(3, {20, 16});
       },
       1,
       TouchPhase::ended,
       {20, 16},
       {2, 0}},
      {[](auto& s) {
         // Finger 3 is already gone, so a late move must not bring it back.
         s.touchMove(3, {30, 30});
       },
       0,
       {},
       {},
       {}},
      {[](auto& s) {
         // A touch that begins and moves in one frame still reports began. It shows the newest
         // position but a zero delta, as there is no earlier frame to measure from.
         s.touchBegin(7, {1, 1}).touchMove(7, {2, 2});
       },
       1,
       TouchPhase::began,
       {2, 2},
       {0, 0}},
      {[](auto& s) { s.touchCancel(7); }, 1, TouchPhase::canceled, {2, 2}, {0, 0}},
      {[](auto&) {}, 0, {}, {}, {}},
  };
  int frameNo = 0;
  for (const Step& s : steps) {
    s.push(source);
    frame();
    ++frameNo;
    ASSERT_EQ(state().touchCount(), s.count) << "frame " << frameNo;
    // With no touches, touch(0) would throw, as the check after the loop shows.
    if (s.count == 0) continue;
    Touch t = state().touch(0);
    EXPECT_EQ(t.phase, s.phase) << "frame " << frameNo;
    EXPECT_EQ(t.position, s.position) << "frame " << frameNo;
    EXPECT_EQ(t.deltaPosition, s.delta) << "frame " << frameNo;
  }
  EXPECT_THROW(state().touch(0), EngineError);

  // Two fingers keep the order they began in, and each has its own id.
  source.touchBegin(4, {1, 1}).touchBegin(2, {2, 2});
  frame();
  // Asserted, since the lines below index both touches.
  ASSERT_EQ(state().touchCount(), 2);
  EXPECT_EQ(state().touch(0).fingerId, 4);
  EXPECT_EQ(state().touch(1).fingerId, 2);
}

TEST_F(InputFrames, TheMouseActsAsATouchOnlyWhenTheFlagSaysSoAndNoFingerIsDown) {
  source.pointerDown({100, 50});
  frame();
  EXPECT_EQ(state().touchCount(), 0);
  // No frame runs between setting the flag and the next check: the button already held counts as a
  // touch at once.
  input.setMouseAsTouch(true);
  EXPECT_EQ(state().touchCount(), 1);
  source.pointerMove({110, 40});
  frame();
  Touch t = state().touch(0);
  EXPECT_EQ(t.fingerId, 0);
  EXPECT_EQ(t.phase, TouchPhase::moved);
  // (110, 40) minus last frame's (100, 50).
  EXPECT_EQ(t.deltaPosition, Vector2(10, -10));
  source.touchBegin(5, {1, 1});
  frame();
  ASSERT_EQ(state().touchCount(), 1);
  EXPECT_EQ(state().touch(0).fingerId, 5) << "a real touch replaces the mouse";
  // The mouse button is still held when the finger lifts, so its later release shows up as an
  // ended touch for one frame.
  source.touchEnd(5, {1, 1});
  frame();
  source.pointerUp({110, 40});
  frame();
  ASSERT_EQ(state().touchCount(), 1);
  EXPECT_EQ(state().touch(0).phase, TouchPhase::ended);
  frame();
  EXPECT_EQ(state().touchCount(), 0);
}

TEST_F(InputFrames, AxesReadMovementSinceTheLastFrameAndHeldDirectionKeys) {
  // Both moves add up from where the press put the pointer: x gains 40, y falls by 10 and reads
  // -1.0 after the factor of 0.1. The scroll of 2 is scaled the same way, to 0.2.
  source.pointerDown({100, 100}).pointerMove({130, 80}).pointerMove({140, 90}).scroll(2);
  frame();
  EXPECT_FLOAT_EQ(Input::getAxis("Mouse X"), 4.0f) << "(140 - 100) px × 0.1";
  EXPECT_FLOAT_EQ(Input::getAxis("Mouse Y"), -1.0f) << "y points up";
  EXPECT_FLOAT_EQ(Input::getAxis("Mouse ScrollWheel"), 0.2f);
  EXPECT_EQ(Input::mousePosition(), Vector2(140, 90));
  source.pointerUp({500, 500});
  frame();
  EXPECT_FLOAT_EQ(Input::getAxis("Mouse X"), 0) << "placing the pointer with a press is no move";
  EXPECT_FLOAT_EQ(Input::getAxis("Mouse ScrollWheel"), 0);

  struct Case {
    std::vector<Key> held;
    float horizontal, vertical;
  };
  // Opposite directions cancel out even across the two key sets (left arrow with D), and two keys
  // for the same direction give 1, not 2.
  for (const Case& c : {Case{{}, 0, 0}, Case{{Key::rightArrow}, 1, 0}, Case{{Key::a}, -1, 0},
                        Case{{Key::leftArrow, Key::d}, 0, 0}, Case{{Key::w, Key::upArrow}, 0, 1},
                        Case{{Key::s, Key::leftArrow}, -1, -1}}) {
    for (Key k : c.held) source.keyDown(k);
    frame();
    EXPECT_EQ(Input::getAxis("Horizontal"), c.horizontal) << c.held.size();
    EXPECT_EQ(Input::getAxis("Vertical"), c.vertical) << c.held.size();
    // Releasing the keys and running a frame leaves nothing held for the next case.
    for (Key k : c.held) source.keyUp(k);
    frame();
  }
  EXPECT_THROW(Input::getAxis("Mouse Z"), EngineError);
}

TEST_F(InputFrames, ThePadIsPartOfTheSnapshotWithButtonEdges) {
  EXPECT_FALSE(Input::gamepad().has_value());
  GamepadState pad{-0.5f, 1.0f, 0.0f};
  pad.setButton(GamepadButton::south, true);
  source.gamepad(pad);
  frame();
  ASSERT_TRUE(Input::gamepad().has_value());
  EXPECT_EQ(Input::gamepad()->steer, -0.5f);
  EXPECT_TRUE(state().gamepadButtonDown(GamepadButton::south));
  // No new pad state is pushed here: the last one stays in force, so the button is still held but
  // its down edge is over.
  frame();
  EXPECT_TRUE(state().gamepadButton(GamepadButton::south));
  EXPECT_FALSE(state().gamepadButtonDown(GamepadButton::south));
  // An empty state stands for no pad. The button was held on the frame before, so its up edge is
  // still reported although the pad itself is gone.
  source.gamepad(std::nullopt);
  frame();
  EXPECT_TRUE(state().gamepadButtonUp(GamepadButton::south)) << "unplugging releases";
  EXPECT_FALSE(Input::gamepad().has_value());

  EXPECT_EQ(applyDeadZone(0.1f, 0.2f), 0.0f);
  // What lies beyond the dead zone is stretched back to the full range with its sign kept: (0.6 -
  // 0.2) / (1 - 0.2) = 0.5. Full deflection therefore still reaches 1.
  EXPECT_FLOAT_EQ(applyDeadZone(-0.6f, 0.2f), -0.5f);
  EXPECT_FLOAT_EQ(applyDeadZone(1.0f, 0.2f), 1.0f);
}

TEST_F(InputFrames, ScreenSizeDefaultsToFullHdAndRefusesEmptySizes) {
  EXPECT_EQ(Input::screen(), Vector2(1920, 1080));
  input.setScreenSize(1280, 720);
  LogCapture log;
  // A refused size leaves the last good one in place; it does not go back to the default.
  input.setScreenSize(0, 720);
  EXPECT_EQ(Input::screen(), Vector2(1280, 720));
  EXPECT_TRUE(log.contains("screen size 0x720 ignored: both sides must be positive"));
}

// Uses plain TEST because the fixture would install an input system.
TEST(InputFacade, WithoutAnInputSystemIsAClearError) {
  Engine engine;
  try {
    Input::getKey(Key::a);
    FAIL();
  } catch (const EngineError& e) {
    EXPECT_STREQ(e.what(), "no input system is installed in the running engine");
  }
  // A second install must hand back the existing object, or references kept from the first call
  // would no longer be the input in use.
  EXPECT_EQ(&installInput(engine), &installInput(engine)) << "installed once";
}

}  // namespace
}  // namespace curbside
