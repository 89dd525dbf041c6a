// The goals that end a level as completed: the parking zone, the timed parking spot and the
// completion hook bound to scene events.
#pragma once

#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/component.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/graphic.h"

namespace curbside {

class GameManager;

// The parking zone: its object marks the place and the direction to park in; the vehicle parks
// by standing there, close to the centre and pointing roughly its way.
class park : public Behaviour {
 public:
  static constexpr float kMaxDistance = 1.0f;  // world units, strict
  static constexpr float kMaxAngle = 80.0f;    // degrees, strict
  static constexpr float kMaxSpeed = 0.3f;     // metres per second, strict: passing through fails

  float distance = 0;
  float angle = 0;
  float speed = 0;  // the vehicle's, on this physics step
  Ref<GameObject> player;
  Ref<GameObject> circle, patical, actioncam, chasecam, ctrlcnvs;
  Ref<AudioSource> nAudioSource;
  Ref<MeshRenderer> mrandrer;

  void fixedUpdate() override;
  void onTriggerStay(Collider& other) override;
  void hidecircle();
  void complete();

  static void reflect(TypeInfo<park>& t);

 private:
  // The player's body and whose it is: looked up again for another player or once it is gone.
  Ref<const Rigidbody> playerBody_;
  Ref<const GameObject> bodyOf_;
};

// The timed spot: staying placed in it through a five-second countdown completes the level.
class colider : public Behaviour {
 public:
  static constexpr int kTicks = 5;

  Ref<GameManager> mGameManager;
  std::vector<Ref<GameObject>> array = std::vector<Ref<GameObject>>(9);
  Ref<Transform> other;
  float distanc = 0;
  float angle = 0;
  int a = 0;
  bool check = false;
  std::int32_t i = 1;
  Ref<Image> loading;
  Ref<GameObject> parking_p;
  Ref<curbside::Text> Text;

  void start() override;
  void update() override;
  void onTriggerEnter(Collider& other) override;
  void onTriggerStay(Collider& other) override;
  void onTriggerExit(Collider& other) override;
  void callfunction();

  static void reflect(TypeInfo<colider>& t);

 private:
  Routine countdown();
};

// Completes the level when a scene event (an animation's end, a cutscene) fires it.
class completetwo : public Behaviour {
 public:
  Ref<GameManager> game;
  Ref<AudioSource> mAudioSource, nAudioSource;

  void complete();
  static void reflect(TypeInfo<completetwo>& t);
};

}  // namespace curbside
