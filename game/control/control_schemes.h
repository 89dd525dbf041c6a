// The control-side buttons of the gameplay scene: UIHandler (steering-mode toggle, keys O and P
// and the camera button), myhndler (the controls settings panel) and brke (freeze and release
// the player vehicle).
#pragma once

#include "engine/physics/rigidbody.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/selectable.h"

namespace curbside {

class OrbitCamera;

// The gameplay buttons that switch between wheel and button steering and cycle the camera.
class UIHandler : public Behaviour {
 public:
  // Chase framings of the camera cycle by its state before a press: distance behind, height.
  struct ChaseFraming {
    float distance, height;
  };
  static constexpr ChaseFraming kChaseFramings[] = {{2, 15}, {3, 10}, {6, 3}};

  int a = 0;  // phase of the steering-mode toggle
  int b = 0;  // camera-cycle state, 0..3
  Ref<OrbitCamera> orbitcm;
  Ref<GameObject> chasecam;

  void start() override;
  void update() override;

  void SwitchControls();
  void camSwitching();

  static void reflect(TypeInfo<UIHandler>& t);

 private:
  // Switches the mode and keeps it for the next launch.
  void chooseSteering(bool wheel);
};

// The steering choice of a settings panel. stering() and button() pick the mode for good: it is
// stored and comes back at the next launch. The optional toggles show the mode while the panel is
// open and pick it when turned on.
class myhndler : public Behaviour {
 public:
  Ref<GameObject> settingpenal;
  Ref<Toggle> wheelToggle, buttonsToggle;

  void onEnable() override;

  void stering();
  void button();
  void chooseWheel(bool on);
  void chooseButtons(bool on);
  void showpenal();
  void hidepenl();
  void gameplay() {}

  static void reflect(TypeInfo<myhndler>& t);
};

// Buttons that freeze the player's vehicle in place and let it go again.
class brke : public Behaviour {
 public:
  Ref<Rigidbody> playerr;

  void stopp();
  void strtt();

  static void reflect(TypeInfo<brke>& t);
};

}  // namespace curbside
