// The silent backend: what reaches a voice, and play state driven by simulated time.
#include "engine/audio/recording_backend.h"

#include <gtest/gtest.h>

#include <limits>

namespace curbside {
namespace {

// A mono clip of the given length at 1 kHz.
std::shared_ptr<const AudioClip> clipOf(const std::string& name, double seconds) {
  // Silent samples are enough, as only the length matters to simulated time: 2 s give 2000 frames.
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->sampleRate = 1000;
  clip->samples.assign(static_cast<std::size_t>(seconds * 1000), 0);
  return clip;
}

TEST(RecordingBackend, SettingsReachTheVoiceClamped) {
  RecordingAudioBackend audio;
  const VoiceId id = audio.createVoice();
  // The reference is taken once and read again after each setter, so the test relies on the record
  // staying in place while its settings change.
  const VoiceRecord& v = *audio.voice(id);
  EXPECT_EQ(v.volume, 1.0f);
  EXPECT_EQ(v.pitch, 1.0f);
  EXPECT_FALSE(v.loop);

  audio.setClip(id, clipOf("GamePlayMusic", 2));
  audio.setVolume(id, 0.2f);
  audio.setPitch(id, 1.5f);
  audio.setLoop(id, true);
  EXPECT_EQ(v.clipName, "GamePlayMusic");
  EXPECT_EQ(v.volume, 0.2f);
  EXPECT_EQ(v.pitch, 1.5f);
  EXPECT_TRUE(v.loop);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  // One input goes to both setters, whose limits differ: volume is held to 0..1 and pitch to
  // 0..kMaxPitch, so 2.0 becomes volume 1 but stays pitch 2. NaN falls back to silence for the
  // volume and to normal speed for the pitch.
  struct Case {
    float in, volume, pitch;
  };
  for (auto c : {Case{-1.0f, 0.0f, 0.0f}, Case{2.0f, 1.0f, 2.0f}, Case{9.0f, 1.0f, kMaxPitch},
                 Case{nan, 0.0f, 1.0f}}) {
    audio.setVolume(id, c.in);
    audio.setPitch(id, c.in);
    EXPECT_EQ(v.volume, c.volume) << c.in;
    EXPECT_EQ(v.pitch, c.pitch) << c.in;
  }
  audio.setMasterVolume(1.7f);
  EXPECT_EQ(audio.masterVolume(), 1.0f);
}

TEST(RecordingBackend, PlayOnAPlayingVoiceRestartsIt) {
  RecordingAudioBackend audio;
  const VoiceId id = audio.createVoice();
  audio.setClip(id, clipOf("ButtonClickSound", 1));
  audio.play(id);
  audio.advance(0.25);
  EXPECT_DOUBLE_EQ(audio.playbackPosition(id), 0.25);
  audio.play(id);
  EXPECT_TRUE(audio.isPlaying(id));
  EXPECT_EQ(audio.playbackPosition(id), 0.0);
  EXPECT_EQ(audio.voice(id)->playCount, 2);

  // A paused voice restarts too; unpause is the way to resume.
  audio.advance(0.5);
  audio.pause(id);
  // Five times the clip's length passes while paused, and the position still has to be 0.5
  // afterwards.
  audio.advance(5);
  EXPECT_FALSE(audio.isPlaying(id));
  EXPECT_TRUE(audio.isPaused(id));
  EXPECT_DOUBLE_EQ(audio.playbackPosition(id), 0.5);
  audio.unpause(id);
  audio.advance(0.25);
  EXPECT_DOUBLE_EQ(audio.playbackPosition(id), 0.75);
  audio.pause(id);
  audio.play(id);
  EXPECT_TRUE(audio.isPlaying(id));
  EXPECT_FALSE(audio.isPaused(id));
  EXPECT_EQ(audio.playbackPosition(id), 0.0);
}

TEST(RecordingBackend, NonLoopingVoiceStopsAtTheClipEndLoopingOneWraps) {
  RecordingAudioBackend audio;
  const VoiceId once = audio.createVoice();
  const VoiceId fast = audio.createVoice();
  const VoiceId looped = audio.createVoice();
  for (VoiceId id : {once, fast, looped}) {
    audio.setClip(id, clipOf("HornSound", 1));
    audio.play(id);
  }
  // Pitch and loop are set after play() and must act on voices that are already playing.
  audio.setPitch(fast, 2.0f);
  audio.setLoop(looped, true);

  // The fast voice covers 0.6 * 2 = 1.2 s of its 1 s clip and ends; the other two stand at 0.6.
  audio.advance(0.6);
  EXPECT_TRUE(audio.isPlaying(once));
  EXPECT_FALSE(audio.isPlaying(fast)) << "pitch 2 ends a 1 s clip after 0.5 s";
  // Now 1.1 s have passed. The plain voice has ended and reads 0, while the looping one wraps to
  // 1.1 - 1 = 0.1, compared with a tolerance because the sum is not exact in binary.
  audio.advance(0.5);
  EXPECT_FALSE(audio.isPlaying(once));
  EXPECT_EQ(audio.playbackPosition(once), 0.0);
  EXPECT_EQ(audio.voice(once)->stopCount, 0) << "ending by itself is not a stop call";
  EXPECT_TRUE(audio.isPlaying(looped));
  EXPECT_NEAR(audio.playbackPosition(looped), 0.1, 1e-9);
}

TEST(RecordingBackend, NothingPlaysWithoutAClipAndANewClipStopsTheVoice) {
  RecordingAudioBackend audio;
  const VoiceId id = audio.createVoice();
  audio.play(id);
  EXPECT_FALSE(audio.isPlaying(id));
  // The count records the calls to play(), even one that could start nothing.
  EXPECT_EQ(audio.voice(id)->playCount, 1);

  const auto a = clipOf("a", 1);
  audio.setClip(id, a);
  audio.play(id);
  audio.setClip(id, a);
  EXPECT_TRUE(audio.isPlaying(id)) << "the same clip again changes nothing";
  audio.setClip(id, clipOf("b", 1));
  EXPECT_FALSE(audio.isPlaying(id));
  // Null is a valid argument: it takes the clip away and leaves the name empty.
  audio.setClip(id, nullptr);
  EXPECT_EQ(audio.voice(id)->clipName, "");
}

TEST(RecordingBackend, DestroyedVoiceReadsAsNone) {
  RecordingAudioBackend audio;
  const VoiceId first = audio.createVoice();
  audio.setClip(first, clipOf("a", 1));
  audio.play(first);
  audio.destroyVoice(first);
  const VoiceId second = audio.createVoice();
  EXPECT_NE(second, first) << "ids are never reused";
  EXPECT_EQ(audio.voice(first), nullptr);
  EXPECT_FALSE(audio.isPlaying(first));
  // None of these calls on a dead id, nor a second destroy, nor one of kNoVoice, may have an
  // effect. The checks below would show a call that landed on the second voice or removed it.
  audio.play(first);
  audio.setVolume(first, 0.5f);
  audio.destroyVoice(first);
  audio.destroyVoice(kNoVoice);
  EXPECT_EQ(audio.voiceCount(), 1u);
  EXPECT_EQ(audio.voice(second)->playCount, 0);
}

}  // namespace
TEST(RecordingBackend, TimeMovesOnOnlyTheVoicesPlayingThroughEveryChange) {
  RecordingAudioBackend audio;
  const VoiceId id = audio.createVoice();
  const VoiceId other = audio.createVoice();
  for (VoiceId v : {id, other}) audio.setClip(v, clipOf("a", 1));
  audio.play(other);
  // A null call means that only time passes in that step.
  struct Step {
    const char* what;
    void (RecordingAudioBackend::*call)(VoiceId);
    double position;  // of id after the call and 0.25 s
  };
  // The steps build on each other, so their order matters. The clip is 1 s long: 0.25 is held
  // through both pauses, then 0.5 and 0.75 follow, and the next 0.25 s reaches the end and rewinds
  // to 0. A second unpause changes nothing, so time simply moves on. Playing after the end or
  // after a stop starts from 0 again.
  for (const Step& step : {Step{"played", &RecordingAudioBackend::play, 0.25},
                           Step{"paused", &RecordingAudioBackend::pause, 0.25},
                           Step{"paused again", &RecordingAudioBackend::pause, 0.25},
                           Step{"resumed", &RecordingAudioBackend::unpause, 0.5},
                           Step{"resumed again", &RecordingAudioBackend::unpause, 0.75},
                           Step{"ended by itself", nullptr, 0.0},
                           Step{"played after the end", &RecordingAudioBackend::play, 0.25},
                           Step{"stopped", &RecordingAudioBackend::stop, 0.0},
                           Step{"played after a stop", &RecordingAudioBackend::play, 0.25}}) {
    if (step.call) (audio.*step.call)(id);
    audio.advance(0.25);
    EXPECT_NEAR(audio.playbackPosition(id), step.position, 1e-9) << step.what;
  }
  audio.setClip(id, clipOf("b", 1));
  // Time passes with the new clip set but not started, so the position must stay at 0.
  audio.advance(0.25);
  EXPECT_EQ(audio.playbackPosition(id), 0.0) << "a new clip stops the voice";
  audio.play(id);
  audio.destroyVoice(other);
  audio.advance(0.25);
  EXPECT_NEAR(audio.playbackPosition(id), 0.25, 1e-9) << "a voice destroyed while playing";
  audio.destroyVoice(id);
  // Advancing must also work once no voice is left.
  audio.advance(0.25);
  EXPECT_EQ(audio.voiceCount(), 0u);
}

}  // namespace curbside
