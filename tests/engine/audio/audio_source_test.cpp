// AudioSource through the audio system on the recording backend: what reaches the voice, when
// playback restarts and ends, and how sources stop with their components.
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/audio/recording_backend.h"
#include "engine/core/log.h"
#include "engine/scene/engine.h"

namespace curbside {
namespace {

namespace fs = std::filesystem;

// Half a second of silence at 1000 frames a second.
std::shared_ptr<AudioClip> halfSecondClip(const std::string& name) {
  // The channel count keeps its default of one, so 500 samples are 500 frames.
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->sampleRate = 1000;
  clip->samples.assign(500, 0);
  return clip;
}

// One source named "Car" with a half-second clip, on an engine whose audio system was asked for no
// device. The raw pointers below own nothing and are of use only while the engine lives.
class Sources : public ::testing::Test {
 protected:
  Sources() {
    registerAudioTypes();
    system = &installAudio(engine, false);
    // Gives null if the backend is of another type; the first test asserts that it is not.
    recorder = dynamic_cast<RecordingAudioBackend*>(&system->backend());
    clip = &engine.assets().add(AudioClipAsset::wrap(halfSecondClip("Horn")));
    source = &GameObject::create("Car").addComponent<AudioSource>();
    source->clip = Ref<AudioClipAsset>(clip);
  }
  // Looks the record up anew on each call, because the source's voice can change or go away. The
  // throw makes the test fail with a message instead of reading through a null pointer.
  const VoiceRecord& voice() const {
    const VoiceRecord* v = recorder->voice(source->voice());
    if (!v) throw std::runtime_error("the source has no voice");
    return *v;
  }

  Engine engine;
  AudioSystem* system = nullptr;
  RecordingAudioBackend* recorder = nullptr;
  AudioClipAsset* clip = nullptr;
  AudioSource* source = nullptr;
};

TEST_F(Sources, VolumePitchLoopAndMuteReachTheVoice) {
  ASSERT_NE(recorder, nullptr);
  source->volume = 0.4f;
  source->pitch = 1.5f;
  source->loop = true;
  source->play();
  EXPECT_EQ(voice().clipName, "Horn");
  EXPECT_FLOAT_EQ(voice().volume, 0.4f);
  EXPECT_FLOAT_EQ(voice().pitch, 1.5f);
  EXPECT_TRUE(voice().loop);

  // Written as fields while playing, as a volume slider does: in place by the end of the frame.
  source->volume = 0.2f;
  source->loop = false;
  engine.frame(1.0 / 60);
  EXPECT_FLOAT_EQ(voice().volume, 0.2f);
  EXPECT_FALSE(voice().loop);
  source->mute = true;
  engine.frame(1.0 / 60);
  // Mute reaches the voice as volume 0, while the source's own volume field keeps 0.2.
  EXPECT_FLOAT_EQ(voice().volume, 0.0f);
  EXPECT_TRUE(source->isPlaying()) << "muted sources play on";
  source->mute = false;
  source->volume = 3.0f;
  // Pushes the fields to the voice at once, without waiting for a frame. The voice gets 1.0
  // because 3.0 is clamped.
  source->sync();
  EXPECT_FLOAT_EQ(voice().volume, 1.0f);
}

TEST_F(Sources, PlayRestartsAndANonLoopingClipEndsTruthfully) {
  source->play();
  engine.runFrames(12);  // 0.2 s of a 0.5 s clip
  EXPECT_NEAR(source->time(), 0.2f, 1e-3f);
  source->play();
  EXPECT_EQ(source->time(), 0.0f);
  EXPECT_EQ(voice().playCount, 2);
  // Counted from the restart, 29 frames of 1/60 s are 0.483 s, just short of the end, and the next
  // 2 make 0.517 s. Had play() not rewound, the clip would have ended during the first 29.
  engine.runFrames(29);
  EXPECT_TRUE(source->isPlaying());
  engine.runFrames(2);
  EXPECT_FALSE(source->isPlaying());

  source->loop = true;
  source->play();
  // 1.5 s, three lengths of the clip, so only looping can keep it going.
  engine.runFrames(90);
  EXPECT_TRUE(source->isPlaying());
  source->pause();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(source->isPaused());
  source->unPause();
  EXPECT_TRUE(source->isPlaying());
  source->stop();
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(Sources, DisablingDeactivatingAndDestroyingStop) {
  source->loop = true;
  source->play();
  // Disabling stops the voice within the call; no frame is run before the check.
  source->setEnabled(false);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(voice().stopCount, 1);

  LogCapture log;
  // Playing a disabled source is refused and logged, naming the object. The capture starts just
  // before, so the count covers this call.
  source->play();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(log.countContaining("AudioSource on \"Car\" cannot play"), 1);
  source->setEnabled(true);  // plays on enable: playOnAwake is on by default
  EXPECT_TRUE(source->isPlaying());
  source->gameObject().setActive(false);
  EXPECT_FALSE(source->isPlaying());
  source->gameObject().setActive(true);
  source->playOneShot(*clip, 0.5f);
  // One voice belongs to the source itself and one to the one-shot.
  EXPECT_EQ(recorder->voiceCount(), 2u);

  engine.world().destroy(source->gameObject());
  // The voices are counted after a frame has run, so the test does not ask for them to go within
  // destroy() itself.
  engine.frame(1.0 / 60);
  EXPECT_EQ(recorder->voiceCount(), 0u) << "voices go with their source";
}

TEST_F(Sources, OneShotsPlayOverTheSourceAndAreCollectedWhenDone) {
  source->playOneShot(*clip, 0.5f);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(recorder->voiceCount(), 2u);
  // 32 frames are 0.533 s, just past the 0.5 s clip. The one-shot's voice is then released, and
  // the one left is the source's own.
  engine.runFrames(32);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(recorder->voiceCount(), 1u);
}

TEST(AudioDevice, NoDeviceMeansSilenceWithOneLogLineAndSourcesStillPlay) {
  registerAudioTypes();
  // Asking for a device may or may not find one, depending on the machine. Silence is therefore
  // asserted only when none was asked for, while the single log line and the playing source must
  // hold both ways.
  for (bool wantDevice : {false, true}) {
    LogCapture log;
    Engine engine;
    AudioSystem& system = installAudio(engine, wantDevice);
    EXPECT_EQ(log.countContaining("Audio "), 1) << wantDevice;
    EXPECT_EQ(log.count(LogLevel::warning) + log.count(LogLevel::error), 0) << wantDevice;
    if (!wantDevice) {
      EXPECT_TRUE(system.isSilent());
    }
    AudioSource& source = GameObject::create("Radio").addComponent<AudioSource>();
    source.clip =
        Ref<AudioClipAsset>(&engine.assets().add(AudioClipAsset::wrap(halfSecondClip("Hum"))));
    source.play();
    // Three frames are 0.05 s, far from the end of the clip, so the source must still be playing.
    engine.runFrames(3);
    EXPECT_TRUE(source.isPlaying()) << wantDevice;
  }
}

TEST(AudioDevice, WithoutAnAudioSystemASourceStaysSilentAndSaysSoOnce) {
  registerAudioTypes();
  LogCapture log;
  Engine engine;
  AudioSource& source = GameObject::create("Radio").addComponent<AudioSource>();
  source.play();
  source.stop();
  engine.runFrames(2);
  EXPECT_FALSE(source.isPlaying());
  // The play, the stop and two frames together leave a single message.
  EXPECT_EQ(log.countContaining("stays silent: no audio system is installed"), 1);
}

TEST(AudioClipFiles, SceneSourcesLoadClipsOnceAndBadFilesAreNamed) {
  registerAudioTypes();
  // mkdtemp writes the final name over the X's in place, so it needs a string that can be
  // modified.
  std::string pattern = (fs::temp_directory_path() / "curbside-audio-XXXXXX").string();
  fs::path dir = mkdtemp(pattern.data());
  fs::create_directories(dir / "audio");
  std::ofstream(dir / "build.json") << R"({"scenes": []})";
  std::vector<std::uint8_t> wav = encodeWav(*halfSecondClip("Beep"));
  std::ofstream(dir / "audio" / "Beep.wav", std::ios::binary)
      .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
  // The right first four bytes make this count as Ogg by content, so it fails inside the decoder
  // and not for being unknown.
  std::ofstream(dir / "audio" / "Broken.ogg", std::ios::binary) << "OggS but nothing else";
  {
    // The inner block ends the engine's life before the directory it reads from is deleted.
    Engine engine(EngineOptions{dir, {}, true});
    installAudio(engine, false);
    ASSERT_TRUE(engine.scenes().loadFromText(R"({"objects": [
      {"name": "A", "components": [{"type": "AudioSource", "clip": "Beep", "loop": true}]},
      {"name": "B", "components": [{"type": "AudioSource", "clip": "Beep", "playOnAwake": false}]}]})",
                                             "sounds"));
    auto* a = engine.world().find("A")->getComponent<AudioSource>();
    auto* b = engine.world().find("B")->getComponent<AudioSource>();
    // Comparing the pointers shows that both sources share one loaded clip; two equal copies would
    // not pass.
    EXPECT_EQ(a->clip.get(), b->clip.get());
    EXPECT_NEAR(a->clip->length(), 0.5, 1e-9);
    EXPECT_TRUE(a->isPlaying());
    EXPECT_FALSE(b->isPlaying());

    struct Case {
      std::string name, expected;
    };
    // The four names fail in different ways: no file under either extension, a file that does not
    // decode, and two names refused for their form. "sub/Beep" and ".." must not lead out of the
    // audio folder's flat list of names.
    for (const Case& c : {Case{"Missing", "Missing.wav: no such file, nor Missing.ogg"},
                          Case{"Broken", "Broken.ogg"}, Case{"sub/Beep", "path separator"},
                          Case{"..", "cannot start with a dot"}}) {
      std::string why;
      EXPECT_EQ(engine.assets().find<AudioClipAsset>(c.name, &why), nullptr) << c.name;
      EXPECT_NE(why.find(c.expected), std::string::npos) << c.name << ": " << why;
    }
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace curbside
