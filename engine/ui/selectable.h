// Selectable, the base of everything the pointer can press, with its colour tint, and the two
// pressable kinds: Button and Toggle (with ToggleGroup).
#pragma once

#include <vector>

#include "engine/core/color.h"
#include "engine/scene/event.h"
#include "engine/ui/graphic.h"

namespace curbside {

class UiSystem;

enum class Transition { none, colorTint };
std::span<const char* const> enumNames(Transition);
template <>
struct FieldTraits<Transition> : NamedEnumTraits<Transition> {};

// Multiplied into the target graphic's colour for each state.
struct ColorBlock {
  Color normalColor = Color::white();
  Color pressedColor{0.784f, 0.784f, 0.784f, 1};
  Color disabledColor{0.784f, 0.784f, 0.784f, 0.5f};
  static void reflect(TypeInfo<ColorBlock>& t);
};

class Selectable : public Behaviour {
 public:
  bool interactable = true;
  Transition transition = Transition::colorTint;
  ColorBlock colors;
  // The graphic the tint applies to; when unset, the Graphic on the same object.
  Ref<Graphic> targetGraphic;

  // Its own flag, enabled on an active object, and every canvas group above allows interaction.
  bool isInteractable() const;
  // Held down by a pointer that pressed it.
  bool isPressed() const { return pressed_; }
  Graphic* tintTarget() const;
  // The colour the renderer multiplies into the target graphic's.
  Color tint() const;
  // The same, when the canvas groups above are already known to allow interaction or not.
  Color tintUnderGroups(bool groupsInteractable) const;
  void setInteractable(bool on) { interactable = on; }

  static void reflect(TypeInfo<Selectable>& t);

 protected:
  Selectable() = default;
  // Pointer routing (UiSystem): a press that this widget owns, its drag, and a click (a release
  // over the same widget).
  virtual void pointerDown(Vector2 /*screen*/) {}
  virtual void pointerDrag(Vector2 /*screen*/) {}
  virtual void click() {}
  // Sliders and scrollbars follow the pointer themselves; other widgets leave a drag to the
  // scroll view around them.
  virtual bool dragsItself() const { return false; }

 private:
  friend class UiSystem;
  bool pressed_ = false;
};

class Button : public Selectable {
 public:
  Event<> onClick;

  static void reflect(TypeInfo<Button>& t);

 protected:
  void click() override;
};

class ToggleGroup;

class Toggle : public Selectable {
 public:
  Event<bool> onValueChanged;
  // Shown while on (the check mark).
  Ref<Graphic> graphic;
  Ref<ToggleGroup> group;

  bool isOn() const { return isOn_; }
  // Fires onValueChanged when the state changes; turning on turns the others of its group off.
  void setIsOn(bool on);
  void setIsOnWithoutNotify(bool on);

  void onEnable() override;

  static void reflect(TypeInfo<Toggle>& t);

 protected:
  void click() override;

 private:
  void showGraphic();
  bool isOn_ = true;
};

// At most one of its toggles is on; with allowSwitchOff false a click cannot turn the last off.
class ToggleGroup : public Behaviour {
 public:
  bool allowSwitchOff = false;

  // The toggles of this group in the loaded scenes, in scene order (active or not).
  std::vector<Toggle*> toggles() const;
  bool anyTogglesOn() const;

  static void reflect(TypeInfo<ToggleGroup>& t);
};

}  // namespace curbside
