// A small additive synthesiser for the game's clips: tones with soft envelopes, drums, sweeps,
// all mixed into a mono track that can wrap around so a loop has no seam.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace curbside::synth {

inline constexpr int kSampleRate = 22050;

// Attack, decay and release in seconds; sustain is a level, 0..1. Attack and release are
// raised-cosine ramps, so a note never starts or ends with a step.
struct Envelope {
  double attack = 0.01;
  double decay = 0.1;
  double sustain = 0.7;
  double release = 0.1;
};

// Amplitudes of the first harmonics (1 is the fundamental), and a detune in cents for a second,
// slightly shifted copy that makes held chords shimmer; 0 leaves a single voice.
struct Timbre {
  std::vector<double> harmonics{1.0};
  double detuneCents = 0;
};

// Equal temperament: 69 is A4 = 440 Hz.
double noteFrequency(int midiNote);

// Deterministic white noise, so every build writes the same files.
class Noise {
 public:
  explicit Noise(std::uint32_t seed = 0x2545F491u) : state_(seed) {}
  double next();  // -1..1

 private:
  std::uint32_t state_;
};

class Track {
 public:
  // With `wraps`, whatever is written past the end continues at the start: the track is one
  // period of an endless signal. Otherwise it is dropped.
  Track(double seconds, bool wraps);

  double seconds() const { return static_cast<double>(samples_.size()) / kSampleRate; }
  std::size_t frames() const { return samples_.size(); }

  // A held note: `held` seconds from note-on to release, then the envelope's release.
  void tone(double start, double held, double frequency, double gain, const Envelope& envelope,
            const Timbre& timbre = {});
  // A plucked or struck note that fades on its own, exponentially, over `decay` seconds.
  void pluck(double start, double frequency, double gain, double decay, const Timbre& timbre = {},
             double length = 0);
  // A tone gliding exponentially from one frequency to another over `glide` seconds.
  void sweep(double start, double length, double fromHz, double toHz, double glide, double gain,
             double decay);
  void kick(double start, double gain);
  void snare(double start, double gain, Noise& noise);
  void hat(double start, double gain, Noise& noise);
  // Low-passed noise with a fast decay: the body of a thud.
  void rumble(double start, double length, double gain, double decay, Noise& noise);

  // Scales the whole track so its loudest sample sits at `peak` (0..1).
  void normalise(double peak);
  // Rounded to 16-bit PCM, clamped for safety; the track is expected to be normalised first.
  AudioClip toClip(const std::string& name) const;

 private:
  // Adds a value at a sample index counted from the start, wrapping or dropping past the end.
  void add(std::int64_t index, double value);
  std::int64_t indexOf(double seconds) const;

  std::vector<double> samples_;
  bool wraps_;
};

}  // namespace curbside::synth
