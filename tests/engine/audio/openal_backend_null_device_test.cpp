// The OpenAL backend against OpenAL Soft's "No Output" device, which mixes in real time without
// a sound card: play state comes from the sources themselves.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "engine/audio/openal_backend.h"
#include "engine/core/log.h"

namespace curbside {
namespace {

// OpenAL Soft reads its driver list once, at its first call; this runs before any test.
const bool kNullDriver = setenv("ALSOFT_DRIVERS", "null", 1) == 0;

// A mono clip of a constant non-zero level. The length is cut to whole samples: 0.05 s gives 2205.
std::shared_ptr<const AudioClip> clipOf(const std::string& name, double seconds) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->sampleRate = 44100;
  clip->samples.assign(static_cast<std::size_t>(seconds * 44100), 1000);
  return clip;
}

// Polls every 5 ms, because the device mixes on its own clock and the tests cannot step it. The
// condition is tried at least once, and false means that time ran out. The steady clock keeps the
// limit unaffected by changes to the system time.
bool waitFor(const std::function<bool()>& condition, double seconds = 3.0) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class OpenAlNullDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kNullDriver);
    std::string whyNot;
    audio_ = OpenAlBackend::open(whyNot);
    // A skip in SetUp also keeps the test body from running, so the tests can use audio_ without
    // checking it for null.
    if (!audio_) GTEST_SKIP() << "OpenAL Soft has no null device here: " << whyNot;
  }
  std::unique_ptr<OpenAlBackend> audio_;
};

TEST_F(OpenAlNullDevice, NonLoopingVoiceStopsByItselfLoopingOneKeepsGoing) {
  const auto clip = clipOf("checkPointSound", 0.05);
  const VoiceId once = audio_->createVoice();
  const VoiceId looped = audio_->createVoice();
  audio_->setClip(once, clip);
  audio_->setClip(looped, clip);
  audio_->setLoop(looped, true);
  audio_->play(once);
  audio_->play(looped);
  // Holds right after play() because the clip still has 50 ms to run.
  EXPECT_TRUE(audio_->isPlaying(once));
  EXPECT_TRUE(waitFor([&] { return !audio_->isPlaying(once); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));  // three lengths of the clip
  EXPECT_TRUE(audio_->isPlaying(looped));
  audio_->stop(looped);
  EXPECT_FALSE(audio_->isPlaying(looped));
  // Stopping rewinds, unlike pausing, which keeps the position.
  EXPECT_EQ(audio_->playbackPosition(looped), 0.0);
}

TEST_F(OpenAlNullDevice, PlayRestartsAndPauseHoldsThePosition) {
  const VoiceId id = audio_->createVoice();
  audio_->setClip(id, clipOf("MainMenuMusic", 2));
  audio_->play(id);
  // Getting past 0.2 s first leaves a clear gap, so the position after the restart can be told
  // from the one before.
  ASSERT_TRUE(waitFor([&] { return audio_->playbackPosition(id) > 0.2; }));
  const double before = audio_->playbackPosition(id);
  audio_->play(id);
  EXPECT_TRUE(audio_->isPlaying(id));
  // Less than, not zero: the device may already have mixed a little of the restarted clip.
  EXPECT_LT(audio_->playbackPosition(id), before);

  ASSERT_TRUE(waitFor([&] { return audio_->playbackPosition(id) > 0.1; }));
  audio_->pause(id);
  EXPECT_TRUE(audio_->isPaused(id));
  EXPECT_FALSE(audio_->isPlaying(id));
  const double held = audio_->playbackPosition(id);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  // Exact equality is right here, since a paused source does not move however long the test
  // sleeps.
  EXPECT_EQ(audio_->playbackPosition(id), held);
  audio_->unpause(id);
  EXPECT_TRUE(audio_->isPlaying(id));
  EXPECT_GE(audio_->playbackPosition(id), held);
}

TEST_F(OpenAlNullDevice, VoicesShareOneBufferPerClip) {
  auto engine = clipOf("engine", 0.2);
  auto horn = clipOf("horn", 0.2);
  const VoiceId a = audio_->createVoice();
  const VoiceId b = audio_->createVoice();
  const VoiceId c = audio_->createVoice();
  audio_->setClip(a, engine);
  audio_->setClip(b, engine);
  audio_->setClip(c, horn);
  EXPECT_EQ(audio_->bufferCount(), 2u);

  // The horn's buffer can go only when both the voice and the test have let go of the clip. The
  // next advance() then drops it, even with a time step of zero.
  audio_->setClip(c, engine);
  horn.reset();  // nobody holds the horn any more
  audio_->advance(0.0);
  EXPECT_EQ(audio_->bufferCount(), 1u);

  // The same for the engine clip: its three voices go first, then the test's own reference.
  for (VoiceId id : {a, b, c}) audio_->destroyVoice(id);
  engine.reset();
  audio_->advance(0.0);
  EXPECT_EQ(audio_->bufferCount(), 0u);
}

TEST_F(OpenAlNullDevice, DestroyedVoiceReadsAsNone) {
  const VoiceId id = audio_->createVoice();
  audio_->setClip(id, clipOf("a", 1));
  audio_->play(id);
  audio_->destroyVoice(id);
  EXPECT_FALSE(audio_->isPlaying(id));
  // Calls on a destroyed id do nothing and do not bring the voice back.
  audio_->play(id);
  audio_->setVolume(id, 0.3f);
  EXPECT_FALSE(audio_->isPlaying(id));
  EXPECT_NE(audio_->createVoice(), id);
}

TEST(MakeAudioBackendWithNullDevice, UsesTheDeviceAndSaysSo) {
  LogCapture log;
  auto audio = makeAudioBackend(true);
  ASSERT_EQ(log.lines().size(), 1u);
  // If no device could be opened, the backend is the silent one and its log line gives the reason
  // for the skip.
  if (audio->isSilent()) GTEST_SKIP() << log.lines()[0].text;
  EXPECT_EQ(log.countContaining("Audio plays through OpenAL device"), 1) << log.lines()[0].text;
}

}  // namespace
}  // namespace curbside
