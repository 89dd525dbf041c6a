// The clips the build generates: they decode, last as long as meant, are audible without
// clipping, and the loops join end to start without a click or a gap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "tests/game/audio/audio_fixture.h"

namespace curbside::testing {
namespace {

namespace fs = std::filesystem;

#ifdef CURBSIDE_GENERATED_AUDIO_DIR
const fs::path kFolder = CURBSIDE_GENERATED_AUDIO_DIR;
#else
const fs::path kFolder;
#endif

struct Expected {
  const char* name;
  double seconds;
  bool loops;
};
const Expected kClips[] = {
    {"menu_music", 16.0, true},     {"gameplay_music", 32 * 60.0 / 140.0, true},
    {"button_click", 0.09, false},  {"claim", 0.7, false},
    {"level_complete", 1.4, false}, {"alarm", 1.6, true},
    {"pickup", 0.3, false},         {"hurdle", 0.45, false},
    {"countdown_beep", 0.2, false}, {"impact", 0.5, false},
    {"squeal", 1.0, true},          {"engine_loop", 1.0, true},
    {"chime", 1.0, false},          {"tick", 0.08, false},
};

AudioClipResult decodeFile(const char* name) {
  const fs::path file = kFolder / (std::string(name) + ".wav");
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  return decodeWav(bytes, name);
}

// Root mean square of samples [from, to), as a share of full scale.
double rms(const AudioClip& clip, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += std::pow(clip.samples[i] / 32768.0, 2);
  return std::sqrt(sum / static_cast<double>(to - from));
}

class GeneratedClips : public ::testing::Test {
 protected:
  void SetUp() override {
    if (kFolder.empty()) GTEST_SKIP() << "the build did not say where it generates the clips";
  }
};

TEST_F(GeneratedClips, DecodeAtTheirLengthAudibleAndUnclipped) {
  std::uintmax_t totalBytes = 0;
  for (const Expected& e : kClips) {
    AudioClipResult result = decodeFile(e.name);
    ASSERT_TRUE(result) << result.error;
    const AudioClip& clip = *result.clip;
    totalBytes += fs::file_size(kFolder / (std::string(e.name) + ".wav"));
    EXPECT_EQ(clip.channels, 1) << e.name;
    EXPECT_EQ(clip.sampleRate, 22050) << e.name;
    EXPECT_NEAR(clip.length(), e.seconds, 1e-3) << e.name;
    if (e.loops && std::string(e.name).ends_with("music")) {
      EXPECT_GE(clip.length(), 10.0) << e.name;
      EXPECT_LE(clip.length(), 20.0) << e.name;
    }
    auto [low, high] = std::minmax_element(clip.samples.begin(), clip.samples.end());
    const int peak = std::max(-static_cast<int>(*low), static_cast<int>(*high));
    EXPECT_LE(peak, 0.95 * 32767) << e.name << " comes too close to clipping";
    EXPECT_GE(peak, 0.3 * 32767) << e.name << " is too quiet";
    EXPECT_GT(rms(clip, 0, clip.samples.size()), 0.03) << e.name << " is nearly silent";
    if (!e.loops) {  // a one-shot starts and ends at rest, or it clicks
      EXPECT_LE(std::abs(clip.samples.front()), 327) << e.name;
      EXPECT_LE(std::abs(clip.samples.back()), 327) << e.name;
    }
  }
  EXPECT_LT(totalBytes, 3u * 1024 * 1024);
}

TEST_F(GeneratedClips, LoopsJoinEndToStartWithoutAClickOrAGap) {
  for (const Expected& e : kClips) {
    if (!e.loops) continue;
    AudioClipResult result = decodeFile(e.name);
    ASSERT_TRUE(result) << result.error;
    const AudioClip& clip = *result.clip;
    const std::size_t n = clip.samples.size();
    // The step across the loop point is no bigger than steps the clip takes anyway.
    std::vector<int> steps;
    for (std::size_t i = 1; i < n; ++i)
      steps.push_back(std::abs(clip.samples[i] - clip.samples[i - 1]));
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 999 / 1000, steps.end());
    const int usualLargeStep = steps[steps.size() * 999 / 1000];
    const int seam = std::abs(clip.samples[0] - clip.samples[n - 1]);
    EXPECT_LE(seam, usualLargeStep) << e.name;
    // Neither end fades to silence: the first and last 50 ms are about as loud as the rest.
    const std::size_t edge = static_cast<std::size_t>(clip.sampleRate) / 20;
    const double whole = rms(clip, 0, n);
    EXPECT_GT(rms(clip, 0, edge), 0.3 * whole) << e.name << " starts with a gap";
    EXPECT_GT(rms(clip, n - edge, n), 0.3 * whole) << e.name << " ends with a gap";
  }
}

// A scene names generated clips; the loader is pointed at the folder the build writes them to.
TEST_F(GeneratedClips, AManagerInASceneFindsThemByName) {
  AudioWorld w;
  w.engine.assets().setLoader<AudioClipAsset>([](const std::string& name, std::string& why) {
    AudioClipResult result = loadAudioFile(kFolder / (name + ".wav"));
    if (!result) why = result.error;
    return result ? AudioClipAsset::wrap(result.clip) : nullptr;
  });
  w.load(scene(managerObject(R"([{"name": "MainMenuMusic", "audioClip": "menu_music",
                                   "loop": true, "playOnAwake": true}])",
                             R"([{"name": "ButtonClickSound", "audioClip": "button_click"}])")));
  w.frame();
  w.manager().PlaySound("ButtonClickSound");
  EXPECT_TRUE(w.voice(w.entry(w.manager().Music, 0)).playing);
  EXPECT_NEAR(w.voice(w.entry(w.manager().Music, 0)).clip->length(), 16.0, 1e-3);
  EXPECT_EQ(w.voice(w.entry(w.manager().sounds, 0)).clipName, "button_click");
}

}  // namespace
}  // namespace curbside::testing
