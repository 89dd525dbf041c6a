// The per-level objective text and the help caption.
#include "game/gameplay/level_text.h"

#include "engine/scene/game_object.h"
#include "game/gameplay/level_setup.h"
#include "game/loading/scene_flow.h"

namespace curbside {

// Fills captions from scene fields: start() looks up the objective by
// PlayerPositionManager::currentLevel, which must be set by then, and a missing list or entry
// blanks the caption.
void texttyper::start() {
  text = levelObjectives
             ? levelObjectives->getText(PlayerPositionManager::currentLevel).value_or("")
             : "";
  if (objectiveText) objectiveText->text = text;
}

void texttyper::reflect(TypeInfo<texttyper>& t) {
  t.field("levelObjectives", &texttyper::levelObjectives)
      .field("objectiveText", &texttyper::objectiveText)
      .field("text", &texttyper::text);
}

// Each reference is checked separately, so either may be unset without stopping the other. The
// text is set before the help object is activated.
void LevelText::onEnable() {
  if (LevStartText) LevStartText->text = TypeTextHere;
  if (LevStartHelp) LevStartHelp->setActive(true);
}

void LevelText::reflect(TypeInfo<LevelText>& t) {
  t.field("LevStartHelp", &LevelText::LevStartHelp)
      .field("TypeTextHere", &LevelText::TypeTextHere)
      .field("LevStartText", &LevelText::LevStartText);
}

}  // namespace curbside
