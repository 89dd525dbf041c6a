// The per-level objective text and the help caption shown when its panel opens.
#pragma once

#include <string>

#include "engine/scene/component.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/graphic.h"

namespace curbside {

class LoadingTips;

// Shows the current level's entry of a tips list as its objective.
class texttyper : public Behaviour {
 public:
  Ref<LoadingTips> levelObjectives;
  Ref<Text> objectiveText;
  std::string text;

  void start() override;
  static void reflect(TypeInfo<texttyper>& t);
};

// The help caption shown, with its text, each time its panel opens.
class LevelText : public Behaviour {
 public:
  Ref<GameObject> LevStartHelp;
  std::string TypeTextHere;
  Ref<Text> LevStartText;

  void onEnable() override;
  static void reflect(TypeInfo<LevelText>& t);
};

}  // namespace curbside
