// The synthesiser's voices, mixing and conversion to 16-bit PCM.
#include "tools/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace curbside::synth {
namespace {

// Renders voices sample by sample into a buffer of doubles and converts the sum to PCM. Each voice
// turns its start and length into sample indexes, works out pitch and level from the time since
// its own start, and mixes through add, which wraps or drops indexes outside the track. Noise
// voices advance the generator they are given, so the order of calls that share one changes the
// sound. Call normalise once all voices are in and before toClip, which clips anything beyond
// -1..1.
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kNyquist = kSampleRate / 2.0;

// 0 at x <= 0, 1 at x >= 1, a half cosine in between: no corner for the ear to hear.
double ramp(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return 0.5 - 0.5 * std::cos(std::numbers::pi * x);
}

// Level of a note `t` seconds after note-on whose key is held for `held` seconds.
double envelopeLevel(const Envelope& e, double t, double held) {
  // A zero attack or decay fails its comparison and is skipped, so neither divides by zero. With
  // attack 0.01, decay 0.3 and sustain 0.5, the level at 0.16 s is halfway down the decay: 1 - 0.5
  // * 0.5 = 0.75.
  auto holding = [&e](double u) {
    if (u < e.attack) return ramp(u / e.attack);
    u -= e.attack;
    if (u < e.decay) return 1.0 - (1.0 - e.sustain) * ramp(u / e.decay);
    return e.sustain;
  };
  if (t < held) return holding(t);
  const double released = t - held;
  if (released >= e.release) return 0.0;
  // Fades from the level reached at release, not from the sustain level, so a note let go during
  // its attack doesn't jump. A zero release has already returned above.
  return holding(held) * (1.0 - ramp(released / e.release));
}

// Fade over the last moments of a sound of `length` seconds, so cut-off tails end at zero.
double endFade(double t, double length) {
  // 10 ms, or a quarter of the sound if that is shorter: a 0.02 s sound fades over its last 5 ms.
  const double fade = std::min(0.01, length / 4);
  return 1.0 - ramp((t - (length - fade)) / fade);
}

double harmonicSum(const Timbre& timbre, double phase, double frequency) {
  double sum = 0;
  for (std::size_t h = 0; h < timbre.harmonics.size(); ++h) {
    const double multiple = static_cast<double>(h + 1);
    // Multiples only rise, so the first one over the limit ends the sum. The limit is 9922.5 Hz:
    // an 1800 Hz note keeps at most its fifth harmonic, at 9000 Hz.
    if (frequency * multiple >= kNyquist * 0.9) break;  // no aliasing
    sum += timbre.harmonics[h] * std::sin(phase * multiple);
  }
  return sum;
}

}  // namespace

double noteFrequency(int midiNote) {
  // The 12.0 keeps the division fractional; whole-number division would merge the semitones within
  // an octave.
  return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0);
}

double Noise::next() {
  // xorshift32: small, fast and the same on every platform.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  // The divisor is half the largest 32-bit value, which maps the state onto -1..1. The seed must
  // not be zero, because the shifts would then leave the state at zero for good.
  return static_cast<double>(state_) / 2147483647.5 - 1.0;
}

Track::Track(double seconds, bool wraps)
    : samples_(static_cast<std::size_t>(std::llround(seconds * kSampleRate)), 0.0), wraps_(wraps) {}

std::int64_t Track::indexOf(double seconds) const {
  return std::llround(seconds * kSampleRate);
}

void Track::add(std::int64_t index, double value) {
  const auto size = static_cast<std::int64_t>(samples_.size());
  // Also keeps the modulo below from dividing by zero.
  if (size == 0) return;
  if (wraps_) {
    index %= size;
    // In C++ the remainder keeps the sign: index -3 in a track of 100 stays -3, and this moves it
    // to 97.
    if (index < 0) index += size;
  } else if (index < 0 || index >= size) {
    return;
  }
  samples_[static_cast<std::size_t>(index)] += value;
}

void Track::tone(double start, double held, double frequency, double gain, const Envelope& envelope,
                 const Timbre& timbre) {
  const double length = held + envelope.release;
  const std::int64_t first = indexOf(start);
  const std::int64_t count = indexOf(length);
  // 1200 cents make an octave, so 6 cents raise 440 Hz to about 441.5 Hz. The two copies are
  // averaged below, so the second voice doesn't raise the peak level.
  const double shifted = frequency * std::pow(2.0, timbre.detuneCents / 1200.0);
  for (std::int64_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    double value = harmonicSum(timbre, kTwoPi * frequency * t, frequency);
    if (timbre.detuneCents != 0) {
      value = 0.5 * (value + harmonicSum(timbre, kTwoPi * shifted * t, shifted));
    }
    add(first + i, gain * envelopeLevel(envelope, t, held) * value);
  }
}

void Track::pluck(double start, double frequency, double gain, double decay, const Timbre& timbre,
                  double length) {
  // After six decay times about 0.25% of the level is left, and endFade takes that to zero.
  if (length <= 0) length = decay * 6;
  const std::int64_t first = indexOf(start);
  const std::int64_t count = indexOf(length);
  for (std::int64_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    const double level = ramp(t / 0.004) * std::exp(-t / decay) * endFade(t, length);
    add(first + i, gain * level * harmonicSum(timbre, kTwoPi * frequency * t, frequency));
  }
}

void Track::sweep(double start, double length, double fromHz, double toHz, double glide,
                  double gain, double decay) {
  const std::int64_t first = indexOf(start);
  const std::int64_t count = indexOf(length);
  double phase = 0;
  for (std::int64_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    // Equal times give equal pitch ratios: 700 to 1400 Hz over 0.12 s passes about 990 Hz at 0.06
    // s. After the glide the pitch stays at toHz. Both frequencies and the glide must be above
    // zero.
    const double frequency = fromHz * std::pow(toHz / fromHz, std::min(t / glide, 1.0));
    const double level = ramp(t / 0.003) * std::exp(-t / decay) * endFade(t, length);
    add(first + i, gain * level * std::sin(phase));
    // The phase is summed step by step because the frequency changes; multiplying the current
    // frequency by t would give the wrong pitch during the glide.
    phase += kTwoPi * frequency / kSampleRate;
  }
}

void Track::kick(double start, double gain) {
  const double length = 0.45;
  const std::int64_t first = indexOf(start);
  const std::int64_t count = indexOf(length);
  double phase = 0;
  for (std::int64_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    // Drops from 138 Hz towards 48 Hz, and is near 81 Hz after 35 ms.
    const double frequency = 48.0 + 90.0 * std::exp(-t / 0.035);
    const double level = ramp(t / 0.002) * std::exp(-t / 0.16) * endFade(t, length);
    add(first + i, gain * level * std::sin(phase));
    phase += kTwoPi * frequency / kSampleRate;
  }
}

void Track::snare(double start, double gain, Noise& noise) {
  const double length = 0.25;
  const std::int64_t first = indexOf(start);
  const std::int64_t count = indexOf(length);
  double previous = 0;
  for (std::int64_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    const double white = noise.next();
    const double bright = 0.5 * (white - previous);  // first difference: a gentle high-pass
    previous = white;
    const double body = 0.6 * std::exp(-t / 0.04) * std::sin(kTwoPi * 185.0 * t);
    // No decay here, unlike the other drums: the noise and the body each carry their own, and the
    // body dies away sooner.
    const double level = ramp(t / 0.001) * endFade(t, length);
    add(first + i, gain * level * (bright * std::exp(-t / 0.07) + body));
  }
}

void Track::hat(double start, double gain, Noise& noise) {
  const double length = 0.09;
  const std::int64_t first = indexOf(start);
  const std::int64_t count = indexOf(length);
  double previous = 0;
  for (std::int64_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    const double white = noise.next();
    // Halving keeps the difference of two values from -1..1 within the same range.
    const double bright = 0.5 * (white - previous);
    previous = white;
    const double level = ramp(t / 0.001) * std::exp(-t / 0.018) * endFade(t, length);
    add(first + i, gain * level * bright);
  }
}

void Track::rumble(double start, double length, double gain, double decay, Noise& noise) {
  const std::int64_t first = indexOf(start);
  const std::int64_t count = indexOf(length);
  double low = 0;
  for (std::int64_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    low += 0.08 * (noise.next() - low);  // one-pole low-pass: only the thump is left
    const double level = ramp(t / 0.002) * std::exp(-t / decay) * endFade(t, length);
    // The filter leaves white noise at about a fifth of its RMS level; the factor of 4 restores
    // most of it.
    add(first + i, gain * level * 4.0 * low);
  }
}

void Track::normalise(double peak) {
  double loudest = 0;
  for (double s : samples_) loudest = std::max(loudest, std::abs(s));
  // A silent track stays as it is, as there is no peak to divide by.
  if (loudest <= 0) return;
  const double scale = peak / loudest;
  for (double& s : samples_) s *= scale;
}

AudioClip Track::toClip(const std::string& name) const {
  AudioClip clip;
  clip.name = name;
  clip.channels = 1;
  clip.sampleRate = kSampleRate;
  clip.samples.reserve(samples_.size());
  for (double s : samples_) {
    // Scaling by 32767 on both sides keeps the range symmetric, so -1.0 becomes -32767. A sample
    // of 0.8 becomes 26214.
    const long value = std::lround(std::clamp(s, -1.0, 1.0) * 32767.0);
    clip.samples.push_back(static_cast<std::int16_t>(value));
  }
  return clip;
}

}  // namespace curbside::synth
