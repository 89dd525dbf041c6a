// OnScreenControlsReveal: keeps the on-screen wheel and pedals out of a desktop player's way
// until a finger touches the screen, or always shows them when the player asks for that.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/selectable.h"

namespace curbside {

// On the controls' canvas group: hidden (and letting the pointer through) until the first
// touch of the process, after which they stay, scene after scene.
class OnScreenControlsReveal : public Behaviour {
 public:
  // 1: show the controls always, touch or not.
  static constexpr char kAlwaysKey[] = "curbside.controls.always";
  // A finger has touched the screen since launch.
  static inline bool touchSeen = false;

  Ref<CanvasGroup> group;

  void onEnable() override;
  void update() override;
  bool shown() const { return shown_; }

  static void reflect(TypeInfo<OnScreenControlsReveal>& t);

 private:
  void apply(bool show);

  bool always_ = false;
  bool shown_ = true;
};

// The settings toggle for it: shows the stored choice and stores the player's.
class OnScreenControlsSetting : public Behaviour {
 public:
  Ref<Toggle> toggle;

  void start() override;
  void showAlways(bool on);

  static void reflect(TypeInfo<OnScreenControlsSetting>& t);
};

}  // namespace curbside
