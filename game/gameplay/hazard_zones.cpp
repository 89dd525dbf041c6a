// The hazard zone and the hit counter.
#include "game/gameplay/hazard_zones.h"

#include "engine/platform/application.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/gameplay/game_flow.h"
#include "game/gameplay/zone_tags.h"

namespace curbside {

// Wears down a health bar while the vehicle is in contact with a zone. The bar's fill amount is
// itself the stored health, so zones that share a bar drain the same supply. hit2 drains on every
// physics step inside and, once the bar is empty, fails the level through a delayed call;
// stopanimation drains once per entry and halts an animator.
void hit2::fixedUpdate() {
  if (!player) player = world().findObjectOfType<Rigidbody>();
}

void hit2::onTriggerStay(Collider& other) {
  if (!carriesTag(other, kPlayerTag)) return;
  // A full bar of 1.0 lasts about 100 steps, so the time a player has depends on the physics step
  // rate.
  healthbar->setFillAmount(healthbar->fillAmount() - kDrainPerStep);
  Application::vibrate();
  if (healthbar->fillAmount() > 0) return;
  // Repeats on every further step inside until failing stops time; the flag absorbs the calls.
  if (player) player->isKinematic = true;
  if (audioSource) audioSource->play();
  if (auto* mesh = getComponent<MeshRenderer>()) mesh->sharedMaterial = mMaterial;
  invoke("failed", 1);
}

void hit2::failed() {
  game->levelFailed();
}

void hit2::reflect(TypeInfo<hit2>& t) {
  t.field("game", &hit2::game)
      .field("healthbar", &hit2::healthbar)
      .field("player", &hit2::player)
      .field("audioSource", &hit2::audioSource)
      .field("mMaterial", &hit2::mMaterial);
  t.operation("failed", &hit2::failed);
}

void stopanimation::onTriggerEnter(Collider& other) {
  if (!carriesTag(other, kPlayerTag)) return;
  // Only entering costs health, so about ten separate entries empty a full bar.
  healthbar->setFillAmount(healthbar->fillAmount() - kDrainPerHit);
  if (healthbar->fillAmount() <= 0) manimator->speed = 0;
}

void stopanimation::reflect(TypeInfo<stopanimation>& t) {
  t.field("manimator", &stopanimation::manimator).field("healthbar", &stopanimation::healthbar);
}

}  // namespace curbside
