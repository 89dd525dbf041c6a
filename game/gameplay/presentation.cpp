// Presentation pieces: each shows or hides what the scene points it at.
#include "game/gameplay/presentation.h"

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace curbside {
namespace {

void show(const Ref<GameObject>& object, bool shown) {
  // An empty reference is passed over, so a scene may leave out objects it does not have.
  if (GameObject* o = object.get()) o->setActive(shown);
}

}  // namespace

void animation_getting::start() {
  // The tag lookup replaces whatever cam1 held before, including a value set through its reflected
  // field.
  cam1 = world().findWithTag(kIntroCameraTag);
}

void animation_getting::call() {
  // The new camera comes on before the old one goes off, so there is no moment between the two
  // calls with neither active.
  show(cam2, true);
  show(cam1, false);
  show(canvass, true);
  show(skip_button, false);
}

void animation_getting::reflect(TypeInfo<animation_getting>& t) {
  t.field("cam1", &animation_getting::cam1)
      .field("cam2", &animation_getting::cam2)
      .field("canvass", &animation_getting::canvass)
      .field("skip_button", &animation_getting::skip_button);
  t.operation("call", &animation_getting::call);
}

void skip::skiphide() {
  // The intro camera is not touched here; this only hides the button and shows the chase camera.
  show(skipbtn, false);
  show(chasecam, true);
}

void skip::reflect(TypeInfo<skip>& t) {
  t.field("skipbtn", &skip::skipbtn).field("chasecam", &skip::chasecam);
  t.operation("skiphide", &skip::skiphide);
}

void hide::start() {
  // Leaves the button and chase camera as skiphide would, and adds the controls, with no press
  // needed.
  show(skipbtn, false);
  show(chasecam, true);
  show(ctrlcnvs, true);
}

void hide::reflect(TypeInfo<hide>& t) {
  t.field("skipbtn", &hide::skipbtn)
      .field("chasecam", &hide::chasecam)
      .field("ctrlcnvs", &hide::ctrlcnvs);
}

void fals::hidee() {
  gameObject().setActive(false);
}

void fals::reflect(TypeInfo<fals>& t) {
  t.operation("hidee", &fals::hidee);
}

void particlon::ParticaOn() {
  // One way: nothing in this class turns the effect off again.
  show(particleffect, true);
}

void particlon::reflect(TypeInfo<particlon>& t) {
  t.field("particleffect", &particlon::particleffect);
  t.operation("ParticaOn", &particlon::ParticaOn);
}

void parkign::blackOut() {
  show(blackOutImage, true);
}

void parkign::reflect(TypeInfo<parkign>& t) {
  t.field("blackOutImage", &parkign::blackOutImage);
  t.operation("blackOut", &parkign::blackOut);
}

void registerPresentationTypes() {
  // A new piece needs a line here as well as its own reflect.
  TypeRegistry& r = TypeRegistry::instance();
  r.add<animation_getting>("animation_getting");
  r.add<skip>("skip");
  r.add<hide>("hide");
  r.add<fals>("fals");
  r.add<particlon>("particlon");
  r.add<parkign>("parkign");
}

}  // namespace curbside
