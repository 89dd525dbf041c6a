// Choosing the backend: without a sound device audio goes silent with one log line, never fails.
#include "engine/audio/openal_backend.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"

namespace curbside {
namespace {

void expectOneInfoLine(const LogCapture& log) {
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::info);
}

TEST(MakeAudioBackend, HeadlessRunIsSilentWithOneLogLine) {
  LogCapture log;
  auto audio = makeAudioBackend(false);
  ASSERT_NE(audio, nullptr);
  EXPECT_TRUE(audio->isSilent());
  expectOneInfoLine(log);
  EXPECT_TRUE(log.contains("Audio is silent: no sound device requested"));
}

// This machine has no sound card, so the device path falls back; a machine with one plays.
TEST(MakeAudioBackend, MissingDeviceFallsBackToSilence) {
  LogCapture log;
  auto audio = makeAudioBackend(true);
  ASSERT_NE(audio, nullptr);
  expectOneInfoLine(log);
  if (audio->isSilent()) {
    EXPECT_TRUE(log.contains("Audio is silent: no audio output device could be opened"))
        << log.lines()[0].text;
  } else {
    EXPECT_EQ(log.countContaining("Audio plays through OpenAL device"), 1) << log.lines()[0].text;
  }
  // Either way the game can drive voices.
  auto clip =
      std::make_shared<AudioClip>(AudioClip{"click", 1, 8000, std::vector<std::int16_t>(800)});
  const VoiceId id = audio->createVoice();
  audio->setClip(id, clip);
  audio->play(id);
  EXPECT_TRUE(audio->isPlaying(id));
  audio->destroyVoice(id);
}

}  // namespace
}  // namespace curbside
