// The engine layers the menu screens run on in tests: every type registered, input, the UI,
// silent audio, the application and house ads that have already started.
#pragma once

#include "engine/audio/audio_system.h"
#include "engine/input/input.h"
#include "engine/platform/application.h"
#include "engine/scene/engine.h"
#include "engine/ui/ui_system.h"
#include "game/register_game_types.h"
#include "game/services/house_ads.h"

namespace curbside::testing {

inline HouseAds& installMenuLayers(Engine& engine, HouseAdsSettings settings = {}) {
  registerUiTypes();
  registerAudioTypes();
  registerGameTypes();
  installInput(engine);
  installUi(engine);
  installAudio(engine, false);
  installApplication(engine);
  HouseAds& ads = installHouseAds(engine, settings);
  ads.startAds();
  return ads;
}

// A rewarded video that ends a tenth of a second after it starts.
inline HouseAdsSettings shortVideos() {
  HouseAdsSettings settings;
  settings.rewardedSeconds = 0.1;
  return settings;
}

}  // namespace curbside::testing
