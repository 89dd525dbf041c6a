// EscapeKey: Escape clicks the first button of its list that a tap would reach.
#include "game/services/escape_key.h"

#include "engine/input/input.h"
#include "engine/scene/engine.h"
#include "engine/ui/ui_system.h"

namespace curbside {

void EscapeKey::update() {
  if (!Input::getKeyDown(Key::escape)) return;
  UiSystem* ui = Engine::current().findSystem<UiSystem>();
  if (!ui) return;
  for (const Ref<GameObject>& button : buttons) {
    if (button && !ui->click(*button)) return;
  }
}

void EscapeKey::reflect(TypeInfo<EscapeKey>& t) {
  t.field("buttons", &EscapeKey::buttons);
}

}  // namespace curbside
