// OnScreenControlsReveal: the first touch, or the stored choice, shows the on-screen controls.
#include "game/vehicle/controls_reveal.h"

#include "engine/input/input.h"
#include "engine/scene/engine.h"
#include "engine/store/pref_store.h"

namespace curbside {

// Decides whether a canvas group of driving controls can be seen and pressed, from a stored
// preference and a process-wide touch flag. Enabling reads the preference and applies the result;
// later updates latch the first finger and apply again only when the answer changes. The settings
// toggle writes the same preference, so a new choice takes effect the next time the reveal is
// enabled.
void OnScreenControlsReveal::onEnable() {
  always_ = PrefStore::getInt(kAlwaysKey, 0) == 1;
  apply(always_ || touchSeen);
}

void OnScreenControlsReveal::update() {
  if (!touchSeen && Engine::current().findSystem<Input>() && Input::fingerCount() > 0)
    touchSeen = true;
  const bool show = always_ || touchSeen;
  if (show != shown_) apply(show);
}

void OnScreenControlsReveal::apply(bool show) {
  shown_ = show;
  if (CanvasGroup* g = group.get()) {
    g->alpha = show ? 1.0f : 0.0f;
    // Hidden controls must not catch a mouse click meant for the road.
    g->blocksRaycasts = show;
    g->interactable = show;
  }
}

void OnScreenControlsReveal::reflect(TypeInfo<OnScreenControlsReveal>& t) {
  t.field("group", &OnScreenControlsReveal::group);
}

void OnScreenControlsSetting::start() {
  // Filled without notifying, so that showing the stored choice does not count as the player
  // making one.
  if (toggle)
    toggle->setIsOnWithoutNotify(PrefStore::getInt(OnScreenControlsReveal::kAlwaysKey, 0) == 1);
}

void OnScreenControlsSetting::showAlways(bool on) {
  PrefStore::setInt(OnScreenControlsReveal::kAlwaysKey, on ? 1 : 0);
}

void OnScreenControlsSetting::reflect(TypeInfo<OnScreenControlsSetting>& t) {
  t.field("toggle", &OnScreenControlsSetting::toggle);
  t.operation("showAlways", &OnScreenControlsSetting::showAlways);
}

}  // namespace curbside
