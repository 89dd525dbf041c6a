// Pressable widgets: interactability, tint, buttons and toggles.
#include "engine/ui/selectable.h"

#include <array>

#include "engine/scene/world.h"
#include "engine/ui/ui_layout.h"

namespace curbside {

// Gives pressable widgets the colour for their current state and carries out clicks. tint() looks
// up the canvas groups and passes the result to tintUnderGroups(), which the draw list calls
// directly with group state it already has. A click on a Toggle goes through setIsOn(), which
// updates the graphic, switches off the others of its group and then tells listeners. ToggleGroup
// keeps no list: membership lives in the toggle's group field and is searched for on demand.
std::span<const char* const> enumNames(Transition) {
  static constexpr std::array<const char*, 2> kNames = {"None", "ColorTint"};
  return kNames;
}

void ColorBlock::reflect(TypeInfo<ColorBlock>& t) {
  t.field("normalColor", &ColorBlock::normalColor)
      .field("pressedColor", &ColorBlock::pressedColor)
      .field("disabledColor", &ColorBlock::disabledColor);
}

bool Selectable::isInteractable() const {
  return interactable && isActiveAndEnabled() && groupStateOf(gameObject()).interactable;
}

Graphic* Selectable::tintTarget() const {
  if (Graphic* g = targetGraphic.get()) return g;
  return getComponent<Graphic>();
}

Color Selectable::tint() const {
  return tintUnderGroups(groupStateOf(gameObject()).interactable);
}

// Disabled wins over pressed, so a widget switched off while held shows disabledColor. White
// leaves the graphic's own colour unchanged when multiplied in.
Color Selectable::tintUnderGroups(bool groupsInteractable) const {
  if (transition == Transition::none) return Color::white();
  if (!interactable || !isActiveAndEnabled() || !groupsInteractable) return colors.disabledColor;
  return pressed_ ? colors.pressedColor : colors.normalColor;
}

void Selectable::reflect(TypeInfo<Selectable>& t) {
  t.field("interactable", &Selectable::interactable)
      .field("transition", &Selectable::transition)
      .field("colors", &Selectable::colors)
      .field("targetGraphic", &Selectable::targetGraphic);
  t.operation("setInteractable", &Selectable::setInteractable);
}

void Button::click() {
  onClick.invoke();
}

void Button::reflect(TypeInfo<Button>& t) {
  t.inherits<Selectable>();
  t.field("onClick", &Button::onClick);
}

void Toggle::setIsOn(bool on) {
  if (on == isOn_) return;
  isOn_ = on;
  showGraphic();
  if (on && group) {
    for (Toggle* other : group->toggles())
      if (other != this) other->setIsOn(false);
  }
  // Fired last, so listeners find the group settled: with A on, turning B on fires A's false
  // before B's true.
  onValueChanged.invoke(on);
}

void Toggle::setIsOnWithoutNotify(bool on) {
  // There is no early return here, so the graphic is brought in line even when the state stays the
  // same.
  isOn_ = on;
  showGraphic();
  if (on && group) {
    for (Toggle* other : group->toggles())
      if (other != this) other->setIsOnWithoutNotify(false);
  }
}

void Toggle::click() {
  // This guards clicks alone; setIsOn(false) from code can still leave the group with none on.
  if (isOn_ && group && group->isActiveAndEnabled() && !group->allowSwitchOff) return;
  setIsOn(!isOn_);
}

void Toggle::onEnable() {
  // The reflected isOn field writes isOn_ without going through setIsOn(), so the graphic is
  // matched to it here.
  showGraphic();
}

void Toggle::showGraphic() {
  if (Graphic* g = graphic.get()) g->setEnabled(isOn_);
}

void Toggle::reflect(TypeInfo<Toggle>& t) {
  t.inherits<Selectable>();
  t.field("isOn", &Toggle::isOn_)
      .field("onValueChanged", &Toggle::onValueChanged)
      .field("graphic", &Toggle::graphic)
      .field("group", &Toggle::group);
  t.operation("setIsOn", &Toggle::setIsOn);
}

std::vector<Toggle*> ToggleGroup::toggles() const {
  std::vector<Toggle*> found;
  if (!attached() || !gameObject().world()) return found;
  for (Toggle* t : gameObject().world()->findObjectsOfType<Toggle>())
    if (t->group.get() == this) found.push_back(t);
  return found;
}

bool ToggleGroup::anyTogglesOn() const {
  for (Toggle* t : toggles())
    if (t->isOn()) return true;
  return false;
}

void ToggleGroup::reflect(TypeInfo<ToggleGroup>& t) {
  t.field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
}

}  // namespace curbside
