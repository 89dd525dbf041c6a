// Which layers the game runs on, in the order they take part in the frame.
#include "app/game_runtime.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio_system.h"
#include "engine/net/fetch_service.h"
#include "engine/platform/application.h"
#include "engine/render/assets_install.h"
#include "game/register_game_types.h"

namespace curbside {

void registerAllTypes() {
  registerRenderTypes();
  registerAnimTypes();
  registerAudioTypes();
  registerGameTypes();
}

void installGameLayers(Engine& engine, bool headless) {
  installRenderAssets(engine);
  installAnimationAssets(engine);
  installAudio(engine, !headless);
  installApplication(engine);
  installFetch(engine);
}

}  // namespace curbside
