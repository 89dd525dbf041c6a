// The HUD's answers to play: the countdown's last seconds, a draining health bar and tokens
// picked up.
#pragma once

#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/color.h"
#include "engine/scene/component.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/graphic.h"

namespace curbside {

// Turns the countdown red and ticks once a second through its last seconds. It only reads the
// countdown, so the countdown's own text stays the countdown's.
class CountdownWarning : public Behaviour {
 public:
  Ref<Text> timeText;
  Ref<AudioSource> tickSound;
  float warnSeconds = 10;
  Color warnColor = Color(0.95f, 0.2f, 0.15f);

  void start() override;
  void update() override;
  // True while the warning shows.
  bool warning() const { return warning_; }

  static void reflect(TypeInfo<CountdownWarning>& t);

 private:
  Color normal_;
  bool warning_ = false;
  int lastTick_ = -1;  // the whole second last ticked
};

// Flashes the health bar while it drains, so a player sees the hazard is eating it.
class HealthBarPulse : public Behaviour {
 public:
  Ref<Image> fill;   // the bar whose fill amount is the health
  Ref<Image> frame;  // flashes with it; optional
  Color flashColor = Color(1, 0.85f, 0.3f);
  float holdSeconds = 0.25f;  // the pulse goes on this long after the last drop

  void start() override;
  void update() override;
  bool pulsing() const { return left_ > 0; }

  static void reflect(TypeInfo<HealthBarPulse>& t);

 private:
  Color fillColor_, frameColor_;
  float lastFill_ = 1;
  float left_ = 0;
  float phase_ = 0;
};

// Counts the level's tokens as they are taken and shows "+1" over the counter for a moment.
// Tokens are the objects tagged "picup" at the first frame; a taken one shrinks to nothing and
// then goes.
class TokenCounter : public Behaviour {
 public:
  static constexpr char kPickupTag[] = "picup";

  Ref<Text> counter;  // "Tokens 1/3"; hidden on a level without tokens
  Ref<Text> popup;    // "+N", shown for popupSeconds
  float popupSeconds = 1.0f;

  void start() override;
  void update() override;
  int taken() const { return taken_; }
  int total() const { return static_cast<int>(tokens_.size()); }

  static void reflect(TypeInfo<TokenCounter>& t);

 private:
  void collect();
  void show();

  std::vector<Ref<GameObject>> tokens_;
  bool collected_ = false;
  int taken_ = 0;
  float popupLeft_ = 0;
  Color popupColor_;
};

}  // namespace curbside
