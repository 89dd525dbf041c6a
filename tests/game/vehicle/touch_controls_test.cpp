// On-screen controls with several fingers, the steering-mode switch, and keys and pads.
#include "game/vehicle/touch_controls.h"

#include <gmock/gmock.h>

#include "engine/ui/canvas.h"
#include "vehicle_fixture.h"

namespace curbside::testing {
namespace {

// Finger and mouse events are fed to the input, a frame or more is run, and the merged result is
// read back through DrivingInputs::read(), so each test sees what the car would be given. The
// fixture builds the controls under a HUD canvas and finds them on screen by their rectangles, so
// no test depends on a fixed layout. Fingers are told apart by id and stay down until a touchEnd
// with the same id. The device table at the end needs no engine: it fills an InputState by hand
// and merges the keyboard and pad readings itself.
class Touching : public VehicleFixture {
 public:
  Touching() {
    GameObject& hud = GameObject::create("HUD");
    hud.addComponent<Canvas>();
    hud.addComponent<RectTransform>();
    controls = createTouchControls(hud.transform());
    frames(1);
  }
  static Vector2 centre(const Component& c) {
    return c.getComponent<RectTransform>()->screenRect().center();
  }
  // Drags a finger round the wheel's centre from one clock angle to another (degrees,
  // anticlockwise from 3 o'clock), a few degrees a frame.
  void turnWheel(int finger, float fromDegrees, float toDegrees, float radius = 150) {
    const Vector2 c = centre(*controls.wheel);
    auto point = [&](float degrees) {
      const float r = degrees * kDegToRad;
      // At -90 degrees this is c + {0, -150}, the point where the first test later lifts its
      // finger.
      return c + Vector2{std::cos(r), std::sin(r)} * radius;
    };
    // The caller must already have put the finger down at fromDegrees, so the steps start at 1.
    // Small steps matter: a jump from 180 to 540 degrees would end on the same point and look like
    // no movement, while twelve steps make it 30 degrees a frame.
    const int steps = 12;
    for (int i = 1; i <= steps; ++i) {
      input->touchMove(finger, point(fromDegrees + (toDegrees - fromDegrees) * i / steps));
      frames(1);
    }
  }

  TouchControlSet controls;
};

TEST_F(Touching, OneThumbSteersWhileTheOtherHoldsThePedal) {
  VehicleController& car = addVehicle();
  EXPECT_LT(centre(*controls.wheel).x, Input::kDefaultScreenWidth / 2.0f) << "wheel on the left";
  EXPECT_GT(centre(*controls.throttle).x, Input::kDefaultScreenWidth / 2.0f) << "pedals right";
  EXPECT_GT(centre(*controls.brake).x, Input::kDefaultScreenWidth / 2.0f);

  const Vector2 wheel = centre(*controls.wheel);
  input->touchBegin(0, wheel + Vector2{150, 0});
  input->touchBegin(1, centre(*controls.throttle));
  frames(1);
  turnWheel(0, 0, -90);  // a quarter turn clockwise
  // The wheel counts clockwise as positive, the opposite of turnWheel's degrees, so a drag to -90
  // reads as +90.
  EXPECT_NEAR(controls.wheel->angle(), 90, 1);
  DrivingInput in = DrivingInputs::read();
  EXPECT_NEAR(in.steer, 90 / controls.wheel->maxAngle, 0.01f);
  EXPECT_EQ(in.throttle, 1);
  const float before = headingOf(car.transform());
  // No events are sent in these two seconds; both fingers must go on holding their controls while
  // they rest.
  seconds(2);
  EXPECT_GT(car.speed(), 3);
  EXPECT_GT(deltaAngle(before, headingOf(car.transform())), 15) << "turning right";

  // The steering thumb lets go: the wheel springs back, the pedal stays down.
  input->touchEnd(0, wheel + Vector2{0, -150});
  // The checks that follow are exact, so the spring has to land on zero in this time and not just
  // come close.
  seconds(0.5f);
  in = DrivingInputs::read();
  EXPECT_EQ(in.steer, 0);
  EXPECT_EQ(in.throttle, 1);
  EXPECT_EQ(controls.wheel->angle(), 0);

  // The wheel turns no further than full lock, however far the finger goes.
  input->touchBegin(2, wheel + Vector2{-150, 0});
  frames(1);
  turnWheel(2, 180, 540);
  EXPECT_EQ(controls.wheel->steer(), -1) << "a full anticlockwise turn is full left";
  input->touchEnd(1, centre(*controls.throttle));
  frames(1);
  EXPECT_EQ(DrivingInputs::read().throttle, 0);
}

TEST_F(Touching, ButtonsSteerWhenTheWheelModeIsOffAndTheModeOutlivesScenes) {
  EXPECT_TRUE(controls.wheel->gameObject().activeInHierarchy());
  EXPECT_FALSE(controls.left->gameObject().activeInHierarchy());
  VehicleKit::setSteeringWheelMode(false);
  frames(1);
  EXPECT_FALSE(controls.wheel->gameObject().activeInHierarchy());
  ASSERT_TRUE(controls.left->gameObject().activeInHierarchy());

  input->touchBegin(0, centre(*controls.left));
  input->touchBegin(1, centre(*controls.brake));
  frames(1);
  DrivingInput in = DrivingInputs::read();
  EXPECT_EQ(in.steer, -1);
  EXPECT_EQ(in.brake, 1);
  input->touchMove(0, centre(*controls.right));  // sliding across keeps the first button
  frames(1);
  EXPECT_EQ(DrivingInputs::read().steer, -1);
  // The finger is over the right button but still belongs to the left one, so lifting it here must
  // release the left. A new finger then takes the right button within the same frame.
  input->touchEnd(0, centre(*controls.right));
  input->touchBegin(3, centre(*controls.right));
  frames(1);
  EXPECT_EQ(DrivingInputs::read().steer, 1);

  ASSERT_TRUE(engine.scenes().loadFromText(R"({"objects": [{"name": "Empty"}]})", "Next"));
  frames(1);
  EXPECT_FALSE(VehicleKit::steeringWheelMode()) << "the mode belongs to the process";
  // Fingers 1 and 3 were never lifted, so this also shows that a press held on the old controls
  // does not linger.
  EXPECT_EQ(DrivingInputs::read(), DrivingInput{}) << "the old scene's controls are gone";
}

TEST_F(Touching, AMouseClickOnAPedalPressesItToo) {
  input->pointerDown(centre(*controls.throttle));
  frames(1);
  EXPECT_EQ(DrivingInputs::read().throttle, 1);
  input->pointerUp(centre(*controls.throttle));
  frames(1);
  EXPECT_EQ(DrivingInputs::read().throttle, 0);
}

TEST(DrivingInputDevices, KeysAndPadsMapToOneSetOfInputs) {
  struct Case {
    std::vector<Key> keys;
    std::optional<GamepadState> pad;
    DrivingInput expected;
  };
  GamepadState half;
  half.steer = 0.5f;
  half.throttle = 0.25f;
  GamepadState handbrake;
  handbrake.setButton(GamepadButton::south, true);
  // Expected values run steer, throttle, brake, then the one set by space or the pad's south
  // button. Opposite steering keys cancel to 0.
  const Case cases[] = {
      {{Key::w}, {}, {0, 1, 0, 0}},
      {{Key::upArrow, Key::leftArrow}, {}, {-1, 1, 0, 0}},
      {{Key::a, Key::d}, {}, {0, 0, 0, 0}},
      {{Key::s}, {}, {0, 0, 1, 0}},
      {{Key::downArrow, Key::space}, {}, {0, 0, 1, 1}},
      {{}, half, {0.5f, 0.25f, 0, 0}},
      {{Key::rightArrow}, half, {1, 0.25f, 0, 0}},
      {{}, handbrake, {0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    InputState state;
    state.beginFrame();
    for (Key k : c.keys) state.apply(InputEvent::keyDown(k));
    state.apply(InputEvent::gamepadState(c.pad));
    DrivingInput in = DrivingInputs::fromKeyboard(state);
    // With the right arrow and the half-pressed pad, the key's steer of 1 beats the pad's 0.5,
    // while the pad's throttle of 0.25 survives because no key sets one.
    in.merge(DrivingInputs::fromGamepad(state));
    EXPECT_EQ(in, c.expected) << "keys " << c.keys.size() << ", pad " << c.pad.has_value()
                              << ": steer " << in.steer << " throttle " << in.throttle;
  }
}

}  // namespace
}  // namespace curbside::testing
