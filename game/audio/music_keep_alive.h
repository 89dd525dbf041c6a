// The menu music keep-alive: carries its object through the menu scenes (build indices 0 to 4)
// and removes it once a later scene is loaded.
#pragma once

#include "engine/scene/component.h"

namespace curbside {

// Keeps the menu music playing through the menu scenes and ends it in the later ones.
class MusicManager : public Behaviour {
 public:
  static inline Ref<MusicManager> instance;
  // Scenes from this build index on end the menu music.
  static constexpr int kFirstSceneWithoutMenuMusic = 5;

  void start() override;
  void update() override;
};

}  // namespace curbside
