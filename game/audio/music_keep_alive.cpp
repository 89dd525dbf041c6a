// The menu music keep-alive: one at a time, kept through menu scenes, gone after them.
#include "game/audio/music_keep_alive.h"

#include "engine/scene/engine.h"

namespace curbside {

void MusicManager::start() {
  if (instance && instance.get() != this && !instance->isDestroying()) {
    world().destroy(gameObject());
    return;
  }
  instance = this;
}

void MusicManager::update() {
  // Marked every frame while in a menu scene, so the mark is in place before any switch.
  if (Engine::current().scenes().currentBuildIndex() < kFirstSceneWithoutMenuMusic)
    world().dontDestroyOnLoad(gameObject());
  else
    world().destroy(gameObject());
}

}  // namespace curbside
