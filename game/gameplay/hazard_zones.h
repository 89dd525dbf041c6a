// Zones that wear the vehicle down: the hazard zone that fails the level when its bar is empty,
// and the hit counter that halts an animation.
#pragma once

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/scene/component.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/graphic.h"

namespace curbside {

class GameManager;

// A hazard patch that drains the health bar while the vehicle stays in it and then fails the level.
class hit2 : public Behaviour {
 public:
  static constexpr float kDrainPerStep = 0.01f;

  Ref<GameManager> game;
  Ref<Image> healthbar;
  Ref<Rigidbody> player;
  Ref<AudioSource> audioSource;
  Ref<Material> mMaterial;

  void fixedUpdate() override;
  void onTriggerStay(Collider& other) override;
  void failed();

  static void reflect(TypeInfo<hit2>& t);
};

// Each bump of the vehicle drains a bar; once it is empty an animation halts.
class stopanimation : public Behaviour {
 public:
  static constexpr float kDrainPerHit = 0.1f;

  Ref<Animator> manimator;
  Ref<Image> healthbar;

  void onTriggerEnter(Collider& other) override;
  static void reflect(TypeInfo<stopanimation>& t);
};

}  // namespace curbside
