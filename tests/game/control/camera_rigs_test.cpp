// The camera button's cycle, the drag-rotated pivot, the turntable and the pose reset.
#include "game/control/camera_rigs.h"

#include <cmath>

#include "control_fixture.h"
#include "game/control/control_schemes.h"
#include "game/control/orbit_camera.h"
#include "game/vehicle/chase_camera.h"

namespace curbside::testing {
namespace {

// Builds small scenes in code, wires the components together by hand, and steps frames to watch
// cameras and objects respond to calls and input. References are assigned before the first frame,
// because the components do their start-up work then. Frame order matters for the drag tests: the
// pivot is created ahead of the input object and so updates first. Two pieces of state outlive a
// scene, the subscriber list of MouseMoved and the recorded camera pose, and the later tests check
// both across engines.
class CycleScene : public ControlFixture {
 public:
  CycleScene() {
    GameObject& car = GameObject::create("Car");
    car.tag = "Player";
    GameObject& rig = GameObject::create("ChaseRig");
    chase = &rig.addComponent<ChaseCamera>();
    chase->target = &car.transform();
    orbit = &GameObject::create("OrbitCam").addComponent<OrbitCamera>();
    orbit->setEnabled(false);  // the handler switches it on as the scene starts
    handler = &GameObject::create("Handler").addComponent<UIHandler>();
    handler->orbitcm = orbit;
    // The handler takes the rig's whole object, which it switches active or inactive, while the
    // orbit camera is switched as a component.
    handler->chasecam = &rig;
  }
  ChaseCamera* chase = nullptr;
  OrbitCamera* orbit = nullptr;
  UIHandler* handler = nullptr;
};

TEST(CameraCycle, FourPressesGiveThreeChaseViewsThenTheOrbitCamera) {
  CycleScene f;
  f.frames(1);
  EXPECT_TRUE(f.orbit->isEnabled()) << "a fresh scene starts on the orbit camera";
  struct Step {
    bool orbitOn, chaseActive;
    float distance, height;
    int b;
  };
  // The field b names the next step and runs 0 to 3. The fourth press returns to the orbit camera
  // and leaves distance and height at 6 and 3, and the fifth shows the cycle starting over.
  const Step steps[] = {{false, true, 2, 15, 1},
                        {false, true, 3, 10, 2},
                        {false, true, 6, 3, 3},
                        {true, false, 6, 3, 0},
                        {false, true, 2, 15, 1}};
  int press = 0;
  for (Step s : steps) {
    f.handler->camSwitching();
    f.frames(1);
    ++press;
    EXPECT_EQ(f.orbit->isEnabled(), s.orbitOn) << "press " << press;
    EXPECT_EQ(f.chase->gameObject().activeSelf(), s.chaseActive) << "press " << press;
    EXPECT_FLOAT_EQ(f.chase->distance, s.distance) << "press " << press;
    EXPECT_FLOAT_EQ(f.chase->height, s.height) << "press " << press;
    EXPECT_EQ(f.handler->b, s.b) << "press " << press;
  }
}

TEST(CameraCycle, AfterTheOrbitStepKeysOAndPStopButButtonsWork) {
  CycleScene f;
  f.frames(1);
  // Four presses with no frames between them end on the orbit step, with b back at 0.
  for (int i = 0; i < 4; ++i) f.handler->camSwitching();
  VehicleKit::setSteeringWheelMode(true);
  f.input->keyDown(Key::o);
  f.frames(1);
  EXPECT_TRUE(VehicleKit::steeringWheelMode()) << "key O ignored for the rest of the scene";
  f.handler->SwitchControls();
  EXPECT_FALSE(VehicleKit::steeringWheelMode());
  f.handler->camSwitching();
  EXPECT_EQ(f.handler->b, 1);
}

// Values on either side of 0 to 3 must leave b, both cameras and the distance as they were.
TEST(CameraCycle, AStateOutsideTheCycleDoesNothing) {
  for (int b : {-1, 4, 9}) {
    CycleScene f;
    f.frames(1);
    f.handler->b = b;
    f.handler->camSwitching();
    f.frames(1);
    EXPECT_EQ(f.handler->b, b);
    EXPECT_TRUE(f.orbit->isEnabled());
    // The rig is still active beside the orbit camera, since the start-up leaves it on and only
    // the fourth press switches it off.
    EXPECT_TRUE(f.chase->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(f.chase->distance, 6);
  }
}

class PivotScene : public ControlFixture {
 public:
  explicit PivotScene(float lerpRate) {
    pivot = &GameObject::create("Pivot").addComponent<CameraController>();
    pivot->_lerpRate = lerpRate;
    // Created after the pivot on purpose: the update order that the held-pointer test relies on
    // follows from it.
    GameObject::create("Input").addComponent<InputManager>();
  }
  float yaw() const { return pivot->transform().eulerAngles().y; }
  CameraController* pivot = nullptr;
};

// Each frame scales the drag by one minus the rate before turning. At 0 nothing fades, so a drag
// of 2 gives 2 degrees after one frame and 8 after four. At 1 the drag is gone before it can turn
// anything, and at 0.5 a drag of 6 turns by 3 in the first frame.
TEST(DragPivot, LerpRateZeroTurnsForEverAndOneCancelsEveryDrag) {
  {
    PivotScene f(0);
    f.frames(1);
    InputManager::MouseMoved.raise(2, 0);
    f.frames(1);
    EXPECT_NEAR(f.yaw(), 2, 1e-3f);
    f.frames(3);
    EXPECT_NEAR(f.yaw(), 8, 1e-3f);
  }
  {
    PivotScene f(1);
    f.frames(1);
    InputManager::MouseMoved.raise(2, 3);
    f.frames(3);
    expectNear(f.pivot->transform().eulerAngles(), {}, "unturned");
  }
  {
    // Vertical drag turns the roll the other way: a drag of 3 rolls by -3 (read as 357).
    PivotScene f(0.5f);
    f.frames(1);
    InputManager::MouseMoved.raise(0, 6);
    f.frames(1);
    EXPECT_NEAR(f.pivot->transform().eulerAngles().z, 357, 1e-2f);
  }
}

TEST(DragPivot, HeldPointerDragsThePivotThroughTheEvent) {
  PivotScene f(0);
  f.input->pointerDown({100, 100});
  f.frames(1);
  f.input->pointerMove({130, 100});  // 30 px: Mouse X of 3
  // The pivot has already updated when the drag is raised in this frame, so its first turn comes
  // in the frame of the release.
  f.frames(1);
  f.input->pointerUp({130, 100});
  f.frames(1);
  // The pivot updates before the input object: a drag reaches it in the next frame, and with
  // a lerp rate of 0 it goes on turning by the same amount every frame.
  EXPECT_NEAR(f.yaw(), 3, 1e-3f);
  f.frames(2);
  EXPECT_NEAR(f.yaw(), 9, 1e-3f);
}

TEST(DragPivot, ADestroyedControllerHearsNothingAndTheNextSceneHearsEachDragOnce) {
  // The event is shared by all scenes in the process, so the counts are compared with what was
  // there before, not with zero.
  std::size_t before = InputManager::MouseMoved.subscriberCount();
  {
    PivotScene f(0);
    f.frames(1);
    EXPECT_EQ(InputManager::MouseMoved.subscriberCount(), before + 1);
    f.engine.world().destroy(f.pivot->gameObject());
    // The subscription has to be gone by the end of this frame, without waiting for the engine to
    // be torn down.
    f.frames(1);
    EXPECT_EQ(InputManager::MouseMoved.subscriberCount(), before);
  }
  {
    PivotScene f(0);
    f.frames(1);
    // A scene torn down with its engine also leaves no callback behind.
  }
  EXPECT_EQ(InputManager::MouseMoved.subscriberCount(), before);
  PivotScene f(0);
  f.frames(1);
  InputManager::MouseMoved.raise(5, 0);
  // Read before another frame runs, so this is the drag as the event delivered it, after two
  // earlier controllers have come and gone.
  EXPECT_FLOAT_EQ(f.pivot->_xRotation, 5);
}

TEST(Turntable, FingerDragRightTurnsAnticlockwiseAboutTheVertical) {
  ControlFixture f;
  GameObject& shown = GameObject::create("Shown");
  // The tilt of 10 degrees matters: for an upright object, turning about the world vertical and
  // about its own axis would look the same.
  shown.transform().setEulerAngles({10, 30, 0});
  rotatetion& turntable = shown.addComponent<rotatetion>();
  f.input->touchBegin(0, {400, 400});
  f.frames(1);
  f.frames(1);  // a finger held still turns nothing
  Quaternion unturned = shown.transform().rotation();
  EXPECT_LT(Quaternion::angle(unturned, Quaternion::euler(10, 30, 0)), 0.01f);
  f.input->touchMove(0, {450, 420});
  f.frames(1);
  // 50 px right at 0.1 degrees a pixel: -5 degrees about the world vertical, on top.
  Quaternion expected = Quaternion::euler(0, -5, 0) * Quaternion::euler(10, 30, 0);
  // The step is multiplied on the left, which turns about the world axis. The 20 pixels of upward
  // movement must add nothing.
  EXPECT_LT(Quaternion::angle(shown.transform().rotation(), expected), 0.01f);
  EXPECT_LT(Quaternion::angle(turntable.rotationY, Quaternion::euler(0, -5, 0)), 0.01f);
}

TEST(PoseReset, ResetPutsTheCameraBackWhereTheRecorderStartedEvenInALaterScene) {
  const Vector3 recorded{1, 2, 3};
  {
    ControlFixture f;
    GameObject& camera = GameObject::create("Camera");
    // The pose is set before the recorder is added, so this is the one it takes, and the move
    // after the first frame must not alter it.
    camera.transform().setPositionAndRotation(recorded, Quaternion::euler(0, 45, 0));
    camera.addComponent<camposeobject>();
    resetplayer& reset = GameObject::create("Reset").addComponent<resetplayer>();
    reset.camraa = &camera;
    f.frames(1);
    camera.transform().setPositionAndRotation({9, 9, 9}, Quaternion::euler(30, 0, 0));
    reset.reset();
    // No frame runs after the reset, so the camera must be moved within the call.
    expectNear(camera.transform().position(), recorded, "position");
    EXPECT_LT(Quaternion::angle(camera.transform().rotation(), Quaternion::euler(0, 45, 0)), 0.01f);
  }
  // A scene without a recorder uses the pose recorded before; no camera set does nothing.
  ControlFixture f(false);
  GameObject& camera = GameObject::create("Camera");
  resetplayer& reset = GameObject::create("Reset").addComponent<resetplayer>();
  // The camera reference is still unset here, and the call has to return without touching
  // anything.
  EXPECT_NO_THROW(reset.reset());
  reset.camraa = &camera;
  reset.reset();
  // The recorder's engine has been destroyed by now, so the pose must be kept outside any scene.
  // This camera was never moved by the test itself.
  expectNear(camera.transform().position(), recorded, "position");
}

}  // namespace
}  // namespace curbside::testing
