// A fresh engine on the recording audio backend, with small clips registered by name, and the
// helpers the audio tests share: scenes from text, the channel of a named entry, its voice.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/audio/recording_backend.h"
#include "engine/scene/engine.h"
#include "engine/ui/ui_system.h"
#include "game/audio/audio_manager.h"
#include "game/audio/audio_types.h"
#include "game/audio/music_keep_alive.h"
#include "game/progress/player_preferences.h"
#include "game/progress/progress_types.h"
#include "game/register_game_types.h"

namespace curbside::testing {

class AudioWorld {
 public:
  // Clips of one second at 1000 frames a second, named as the scenes below name them.
  static constexpr const char* kClipNames[] = {"menu", "gameplay", "click",  "claim",
                                               "step", "alarm",    "pickup", "thud"};

  AudioWorld() {
    registerAudioTypes();
    registerUiTypes();
    registerProgressTypes();
    registerGameAudioTypes();
    // Process-wide handles: a test starts from none, whatever ran before it.
    resetGameStatics();
    recorder = dynamic_cast<RecordingAudioBackend*>(&installAudio(engine, false).backend());
    if (!recorder) throw std::runtime_error("the test needs the recording backend");
    for (const char* name : kClipNames) {
      auto clip = std::make_shared<AudioClip>();
      clip->name = name;
      clip->sampleRate = 1000;
      clip->samples.assign(1000, 100);
      engine.assets().add(AudioClipAsset::wrap(clip));
    }
  }

  void frame(int count = 1) { engine.runFrames(count); }

  // Builds the scene now; the test fails if the text does not load.
  void load(const std::string& text, int buildIndex = 2, const std::string& name = "Scene") {
    ASSERT_TRUE(engine.scenes().loadFromText(text, name, buildIndex)) << text;
  }

  static const Sound& entry(const std::vector<Sound>& list, std::size_t index) {
    if (index >= list.size()) throw std::runtime_error("no such entry");
    return list[index];
  }
  // The voice behind an entry's channel.
  const VoiceRecord& voice(const Sound& entry) const {
    if (!entry.source) throw std::runtime_error("entry \"" + entry.name + "\" has no channel");
    const VoiceRecord* v = recorder->voice(entry.source->voice());
    if (!v) throw std::runtime_error("entry \"" + entry.name + "\" has no voice");
    return *v;
  }
  AudioManager& manager() const {
    if (!AudioManager::instance) throw std::runtime_error("no live audio manager");
    return *AudioManager::instance;
  }

  Engine engine;
  RecordingAudioBackend* recorder = nullptr;
};

class AudioTest : public ::testing::Test, public AudioWorld {};

// An object "Audio" with an AudioManager listing the given entries (JSON arrays).
inline std::string managerObject(const std::string& music, const std::string& sounds,
                                 const std::string& name = "Audio") {
  return R"({"name": ")" + name + R"(", "components": [{"type": "AudioManager", "Music": )" +
         music + R"(, "sounds": )" + sounds + "}]}";
}

inline std::string scene(const std::string& objects) {
  return R"({"objects": [)" + objects + "]}";
}

// The entries most tests use: menu music that starts at once, gameplay music that does not,
// and a few sounds.
inline const std::string kMusic = R"([
    {"name": "MainMenuMusic", "audioClip": "menu", "loop": true, "playOnAwake": true,
     "volume": 0.9, "pitch": 1},
    {"name": "GamePlayMusic", "audioClip": "gameplay", "loop": true, "volume": 0.9}])";
inline const std::string kSounds = R"([
    {"name": "ButtonClickSound", "audioClip": "click", "volume": 0.5, "pitch": 1.2},
    {"name": "ClaimButtonSound", "audioClip": "claim"},
    {"name": "LeftFootStepSound", "audioClip": "step"},
    {"name": "RightFootStepSound", "audioClip": "step"}])";

}  // namespace curbside::testing
