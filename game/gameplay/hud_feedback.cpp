// CountdownWarning, HealthBarPulse and TokenCounter: small HUD reactions.
#include "game/gameplay/hud_feedback.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/game_clock.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/gameplay/level_timer.h"

namespace curbside {

// Drives three HUD effects by polling each frame and comparing with what was seen the frame
// before, so the watched systems need not know about them. Each start stores the original colour,
// which the effect later returns to or fades from. The bar pulse and the token popup run on
// unscaled time and so keep moving while the game's time scale is zero.
void CountdownWarning::start() {
  if (timeText) normal_ = timeText->color;
}

void CountdownWarning::update() {
  const float left = TimeManager::maxTime;
  const bool running = !TimeManager::isTimerPaused;
  // With warnSeconds at 10, 10.0 and 0.4 warn, while 10.1 and 0 do not, so the normal colour
  // returns when time is up.
  const bool warn = left > 0 && left <= warnSeconds;
  if (warn != warning_ && timeText) timeText->color = warn ? warnColor : normal_;
  warning_ = warn;
  if (!warn || !running) {
    // A pause inside the warning keeps lastTick_, so resuming within the same second does not tick
    // twice. Leaving the warning clears it for the next one.
    if (!warn) lastTick_ = -1;
    return;
  }
  // One tick as each whole second begins: 10, 9, ... 1.
  const int second = static_cast<int>(std::ceil(left));
  if (second != lastTick_) {
    // Stored even when the sound is off, so switching it on mid-second gives no late tick. Both
    // 9.9 and 9.1 round up to 10 and share one tick.
    lastTick_ = second;
    if (AudioSource* s = tickSound.get(); s && s->isActiveAndEnabled()) s->play();
  }
}

void CountdownWarning::reflect(TypeInfo<CountdownWarning>& t) {
  t.field("timeText", &CountdownWarning::timeText)
      .field("tickSound", &CountdownWarning::tickSound)
      .field("warnSeconds", &CountdownWarning::warnSeconds)
      .field("warnColor", &CountdownWarning::warnColor);
}

void HealthBarPulse::start() {
  if (fill) {
    fillColor_ = fill->color;
    lastFill_ = fill->fillAmount();
  }
  if (frame) frameColor_ = frame->color;
}

void HealthBarPulse::update() {
  if (!fill) return;
  const float now = fill->fillAmount();
  // Only a fall starts the pulse, a refill does not. Each new drop restarts the hold, so a steady
  // drain flashes without a gap.
  if (now < lastFill_) left_ = holdSeconds;
  lastFill_ = now;
  const float dt = GameClock::unscaledDeltaTime();
  if (left_ <= 0) return;
  // The frame that brings this to zero or below still runs on and writes the original colours;
  // later frames return above.
  left_ -= dt;
  phase_ += dt;
  // About four flashes a second, back to the bar's own colours when it stops.
  const float share = left_ > 0 ? 0.5f + 0.5f * std::sin(phase_ * 8 * kPi) : 0.0f;
  fill->color = Color::lerp(fillColor_, flashColor, share);
  if (frame) frame->color = Color::lerp(frameColor_, flashColor, share * 0.5f);
}

void HealthBarPulse::reflect(TypeInfo<HealthBarPulse>& t) {
  t.field("fill", &HealthBarPulse::fill)
      .field("frame", &HealthBarPulse::frame)
      .field("flashColor", &HealthBarPulse::flashColor)
      .field("holdSeconds", &HealthBarPulse::holdSeconds);
}

void TokenCounter::start() {
  if (popup) {
    popupColor_ = popup->color;
    popup->gameObject().setActive(false);
  }
}

void TokenCounter::collect() {
  collected_ = true;
  // The level setup shows the level's content in its own start, so the tokens are looked for
  // inactive ones included; other levels' content is on its way out.
  world().forEachObject(
      [this](GameObject& o) {
        if (o.tag == kPickupTag && !o.isDestroying()) tokens_.push_back(&o);
        return true;
      },
      true);
  if (counter) counter->gameObject().setActive(!tokens_.empty());
  show();
}

void TokenCounter::update() {
  // Done once, so the total stays fixed while tokens disappear.
  if (!collected_) collect();
  int taken = 0;
  for (const Ref<GameObject>& ref : tokens_) {
    const GameObject* token = ref.get();
    // A token may shrink, be marked for destruction and then vanish. Counting afresh each frame
    // with one combined test counts it once through all three stages.
    if (!token || token->isDestroying() || token->transform().localScale() == Vector3::zero())
      ++taken;
  }
  if (taken > taken_) {
    if (popup) {
      // Shows the gain since the last change: two tokens taken in one frame give "+2", and a later
      // one replaces that with "+1" and restarts the popup.
      popup->text = "+" + std::to_string(taken - taken_);
      popup->gameObject().setActive(true);
      popupLeft_ = popupSeconds;
    }
    taken_ = taken;
    show();
  }
  if (popupLeft_ > 0 && popup) {
    popupLeft_ -= GameClock::unscaledDeltaTime();
    Color c = popupColor_;
    // With popupSeconds at 1 the fade takes the last 0.4 seconds: 0.7 left clamps to full alpha,
    // 0.2 left gives half. Starting from the stored colour each frame keeps the fade from
    // compounding.
    c.a *= std::clamp(popupLeft_ / (0.4f * popupSeconds), 0.0f, 1.0f);  // fades at the end
    popup->color = c;
    if (popupLeft_ <= 0) popup->gameObject().setActive(false);
  }
}

void TokenCounter::show() {
  if (counter)
    counter->text = "Tokens " + std::to_string(taken_) + "/" + std::to_string(tokens_.size());
}

void TokenCounter::reflect(TypeInfo<TokenCounter>& t) {
  t.field("counter", &TokenCounter::counter)
      .field("popup", &TokenCounter::popup)
      .field("popupSeconds", &TokenCounter::popupSeconds);
}

}  // namespace curbside
