// The game's clips: what each one is made of.
#include "tools/audio/game_clips.h"

#include "tools/audio/synth.h"

namespace curbside {
namespace {

using synth::Envelope;
using synth::Noise;
using synth::noteFrequency;
using synth::Timbre;
using synth::Track;

struct Chord {
  int bass;                // MIDI note of the bass root
  std::vector<int> tones;  // MIDI notes of the held chord
};

const Timbre kPad{{1.0, 0.3, 0.1}, 6.0};
const Timbre kBass{{1.0, 0.4, 0.15}};
const Timbre kBell{{1.0, 0.0, 0.15, 0.0, 0.05}};

// Up and down the chord, one tone per step.
int arpeggioTone(const Chord& chord, int step) {
  const int n = static_cast<int>(chord.tones.size());
  const int period = 2 * n - 2;
  int i = step % period;
  if (i >= n) i = period - i;
  return chord.tones[static_cast<std::size_t>(i)];
}

// 120 bpm, eight bars in C major; the last bar's dominant leads back to the first.
AudioClip menuMusic() {
  const double beat = 0.5, bar = 4 * beat;
  const std::vector<Chord> bars = {
      {36, {60, 64, 67}}, {45, {57, 60, 64}}, {41, {57, 60, 65}}, {43, {59, 62, 67}},
      {36, {60, 64, 67}}, {40, {59, 64, 67}}, {41, {57, 60, 65}}, {43, {59, 62, 65, 67}},
  };
  Track track(bar * static_cast<double>(bars.size()), true);
  Noise noise;
  const Envelope pad{0.35, 0.4, 0.75, 0.7};
  const Envelope bass{0.01, 0.3, 0.5, 0.12};
  for (std::size_t b = 0; b < bars.size(); ++b) {
    const Chord& chord = bars[b];
    const double t0 = bar * static_cast<double>(b);
    for (int tone : chord.tones) track.tone(t0, bar, noteFrequency(tone), 0.10, pad, kPad);
    track.tone(t0, 1.4 * beat, noteFrequency(chord.bass), 0.32, bass, kBass);
    track.tone(t0 + 2 * beat, 0.9 * beat, noteFrequency(chord.bass + 7), 0.28, bass, kBass);
    track.tone(t0 + 3.5 * beat, 0.3 * beat, noteFrequency(chord.bass + 12), 0.22, bass, kBass);
    for (int step = 0; step < 8; ++step) {
      track.pluck(t0 + step * beat / 2, noteFrequency(arpeggioTone(chord, step) + 12), 0.06, 0.35,
                  kBell);
    }
    track.kick(t0, 0.3);
    track.kick(t0 + 2 * beat, 0.25);
    for (int k = 0; k < 4; ++k) track.hat(t0 + k * beat + beat / 2, 0.04, noise);
  }
  track.normalise(0.8);
  return track.toClip("menu_music");
}

// 140 bpm, eight bars in A minor with a driving bass; the closing E major turns back to A minor.
AudioClip gameplayMusic() {
  const double beat = 60.0 / 140.0, bar = 4 * beat;
  const std::vector<Chord> bars = {
      {33, {57, 60, 64}}, {41, {57, 60, 65}}, {36, {55, 60, 64}}, {43, {55, 59, 62}},
      {33, {57, 60, 64}}, {41, {57, 60, 65}}, {36, {55, 60, 64}}, {40, {56, 59, 64}},
  };
  const int bassSteps[8] = {0, 0, 12, 0, 0, 7, 12, 7};
  Track track(bar * static_cast<double>(bars.size()), true);
  Noise noise(0x9E3779B9u);
  const Envelope pad{0.2, 0.3, 0.7, 0.5};
  const Envelope bass{0.005, 0.15, 0.35, 0.05};
  for (std::size_t b = 0; b < bars.size(); ++b) {
    const Chord& chord = bars[b];
    const double t0 = bar * static_cast<double>(b);
    for (int tone : chord.tones) track.tone(t0, bar, noteFrequency(tone), 0.07, pad, kPad);
    for (int step = 0; step < 8; ++step) {
      const double at = t0 + step * beat / 2;
      track.tone(at, 0.4 * beat, noteFrequency(chord.bass + bassSteps[step]), 0.28, bass, kBass);
      track.pluck(at, noteFrequency(arpeggioTone(chord, step) + 24), 0.045, 0.18, kBell);
      track.hat(at, step % 2 == 1 ? 0.05 : 0.035, noise);
    }
    for (int k = 0; k < 4; ++k) track.kick(t0 + k * beat, 0.32);
    track.snare(t0 + beat, 0.12, noise);
    track.snare(t0 + 3 * beat, 0.12, noise);
  }
  track.normalise(0.8);
  return track.toClip("gameplay_music");
}

AudioClip buttonClick() {
  // As long as the noise tick, so neither part is cut short.
  Track track(0.09, false);
  Noise noise(7);
  track.pluck(0, 1800, 0.6, 0.008, {{1.0, 0.2}}, 0.09);
  track.hat(0, 0.5, noise);
  track.normalise(0.6);
  return track.toClip("button_click");
}

// Two bright bell notes, a fourth apart: a coin landing.
AudioClip claim() {
  Track track(0.7, false);
  const Timbre bell{{1.0, 0.5, 0.25}};
  track.pluck(0, noteFrequency(83), 0.5, 0.12, bell, 0.2);
  track.pluck(0.08, noteFrequency(88), 0.6, 0.2, bell, 0.62);
  track.normalise(0.7);
  return track.toClip("claim");
}

// C E G C rising, the top note left to ring over a soft chord.
AudioClip levelComplete() {
  Track track(1.4, false);
  const int notes[4] = {72, 76, 79, 84};
  for (int i = 0; i < 4; ++i) {
    const double decay = i == 3 ? 0.35 : 0.15;
    track.pluck(0.11 * i, noteFrequency(notes[i]), 0.5, decay, kBell, i == 3 ? 1.07 : 0.5);
  }
  const Envelope swell{0.05, 0.3, 0.6, 0.5};
  for (int tone : {60, 64, 67}) track.tone(0.33, 0.5, noteFrequency(tone), 0.15, swell, kPad);
  track.normalise(0.75);
  return track.toClip("level_complete");
}

// A two-tone warning; whole cycles, so it may also loop.
AudioClip alarm() {
  Track track(1.6, true);
  const Timbre hollow{{1.0, 0.0, 0.33, 0.0, 0.2, 0.0, 0.14}};
  const Envelope gate{0.005, 0.0, 1.0, 0.005};
  for (int i = 0; i < 8; ++i) {
    track.tone(0.2 * i, 0.195, i % 2 == 0 ? 880.0 : 660.0, 0.5, gate, hollow);
  }
  track.normalise(0.6);
  return track.toClip("alarm");
}

AudioClip pickup() {
  Track track(0.3, false);
  track.sweep(0, 0.3, 700, 1400, 0.12, 0.6, 0.1);
  track.pluck(0.06, 1760, 0.2, 0.06, {{1.0}}, 0.2);
  track.normalise(0.7);
  return track.toClip("pickup");
}

// A low knock with a dull body of noise: something heavy hit.
AudioClip hurdle() {
  Track track(0.45, false);
  Noise noise(11);
  track.sweep(0, 0.45, 110, 45, 0.15, 0.8, 0.12);
  track.rumble(0, 0.3, 0.4, 0.05, noise);
  track.normalise(0.8);
  return track.toClip("hurdle");
}

AudioClip countdownBeep() {
  Track track(0.2, false);
  track.tone(0, 0.15, 880, 0.6, {0.005, 0.0, 1.0, 0.04}, {{1.0, 0.2}});
  track.normalise(0.6);
  return track.toClip("countdown_beep");
}

// A crunch: a dull thump, a clatter of noise and a falling knock, for any impact; the game
// plays it louder or softer with the blow.
AudioClip impact() {
  Track track(0.5, false);
  Noise noise(23);
  track.rumble(0, 0.35, 0.7, 0.08, noise);
  track.sweep(0, 0.3, 240, 60, 0.06, 0.6, 0.09);
  for (int i = 0; i < 4; ++i) track.hat(0.01 + 0.035 * i, 0.25 - 0.05 * i, noise);
  track.normalise(0.85);
  return track.toClip("impact");
}

// Tyres sliding: two close high tones beating against each other, one second that loops; whole
// cycles of every tone, held the whole second without a fade, so the loop has no seam.
AudioClip squeal() {
  Track track(1.0, true);
  const Timbre rubber{{1.0, 0.35, 0.1}};
  const Envelope held{0.0, 0.0, 1.0, 0.0};
  // Started part way round, so the loop point falls where the two tones cancel, not where they
  // peak together.
  track.tone(0.3, 1.0, 990, 0.5, held, rubber);
  track.tone(0.3, 1.0, 997, 0.4, held, rubber);
  track.tone(0.3, 1.0, 1460, 0.15, held, {{1.0}});
  track.normalise(0.5);
  return track.toClip("squeal");
}

// An engine at idle: a low buzz rich in harmonics, looped; the game raises its pitch with speed
// and throttle.
AudioClip engineLoop() {
  Track track(1.0, true);
  Noise noise(31);
  const Timbre buzz{{1.0, 0.7, 0.5, 0.35, 0.25, 0.18, 0.12}};
  const Envelope held{0.05, 0.0, 1.0, 0.05};
  track.tone(0, 1.0, 55, 0.5, held, buzz);
  track.tone(0, 1.0, 110, 0.2, held, {{1.0, 0.3}});
  // Firing pulses, 20 a second, so it rumbles rather than hums.
  for (int i = 0; i < 20; ++i) track.rumble(0.05 * i, 0.04, 0.12, 0.015, noise);
  track.normalise(0.6);
  return track.toClip("engine_loop");
}

// Three bell notes climbing a chord: the car is parked.
AudioClip chime() {
  Track track(1.0, false);
  const int notes[3] = {79, 84, 91};
  for (int i = 0; i < 3; ++i)
    track.pluck(0.09 * i, noteFrequency(notes[i]), 0.5, i == 2 ? 0.4 : 0.2, kBell,
                i == 2 ? 1.0 - 0.18 : 0.4);
  track.normalise(0.7);
  return track.toClip("chime");
}

// A short dry click, once a second as the last seconds run out.
AudioClip tick() {
  Track track(0.08, false);
  Noise noise(41);
  track.pluck(0, 1500, 0.6, 0.012, {{1.0, 0.3}}, 0.08);
  track.hat(0, 0.2, noise);
  track.normalise(0.6);
  return track.toClip("tick");
}

}  // namespace

std::vector<AudioClip> makeGameClips() {
  std::vector<AudioClip> clips;
  clips.push_back(menuMusic());
  clips.push_back(gameplayMusic());
  clips.push_back(buttonClick());
  clips.push_back(claim());
  clips.push_back(levelComplete());
  clips.push_back(alarm());
  clips.push_back(pickup());
  clips.push_back(hurdle());
  clips.push_back(countdownBeep());
  clips.push_back(impact());
  clips.push_back(squeal());
  clips.push_back(engineLoop());
  clips.push_back(chime());
  clips.push_back(tick());
  return clips;
}

}  // namespace curbside
