// Presentation pieces fired by buttons and animation events: the intro camera handover, the
// skip button, a particle switch and the black-out.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/type_registry.h"

namespace curbside {

// Hands over from the intro camera to the gameplay camera and canvas when the intro ends.
class animation_getting : public Behaviour {
 public:
  static constexpr char kIntroCameraTag[] = "cam";
  Ref<GameObject> cam1, cam2, canvass, skip_button;
  void start() override;
  // The intro animation's end: the gameplay camera and canvas take over.
  void call();
  static void reflect(TypeInfo<animation_getting>& t);
};

// The skip button of the intro: hides itself and brings in the chase camera.
class skip : public Behaviour {
 public:
  Ref<GameObject> skipbtn, chasecam;
  void skiphide();
  static void reflect(TypeInfo<skip>& t);
};

// As the scene starts: hides the skip button and shows the chase camera and the controls.
class hide : public Behaviour {
 public:
  Ref<GameObject> skipbtn, chasecam, ctrlcnvs;
  void start() override;
  static void reflect(TypeInfo<hide>& t);
};

// Hides its own object when an animation event or button calls hidee.
class fals : public Behaviour {
 public:
  void hidee();
  static void reflect(TypeInfo<fals>& t);
};

// Switches a particle effect on when an animation event or button says so.
class particlon : public Behaviour {
 public:
  Ref<GameObject> particleffect;
  void ParticaOn();
  static void reflect(TypeInfo<particlon>& t);
};

// Blacks the screen out when an animation event or button says so.
class parkign : public Behaviour {
 public:
  Ref<GameObject> blackOutImage;
  void blackOut();
  static void reflect(TypeInfo<parkign>& t);
};

void registerPresentationTypes();

}  // namespace curbside
