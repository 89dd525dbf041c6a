// Copies made on a course and the zones and timers that clear them away.
#pragma once

#include "engine/physics/collider.h"
#include "engine/scene/component.h"
#include "engine/scene/type_registry.h"

namespace curbside {

// Spawns a copy of spawnee at cube's pose after spawntime seconds, then every spawndelay seconds.
class spawner : public Behaviour {
 public:
  Ref<GameObject> spawnee;
  float spawntime = 0;
  float spawndelay = 1;  // must be above 0
  Ref<Transform> cube;
  void start() override;
  void spwnbject();
  static void reflect(TypeInfo<spawner>& t);
};

// Spawns a copy of arrowprefeb at cube's pose every rendered frame.
class arowinstansiate : public Behaviour {
 public:
  Ref<GameObject> arrowprefeb;
  Ref<Transform> cube;
  void update() override;
  static void reflect(TypeInfo<arowinstansiate>& t);
};

// Removes its own object a second after it starts; put on copies so they do not pile up.
class destroy : public Behaviour {
 public:
  static constexpr float kLifetime = 1;
  void start() override;
  static void reflect(TypeInfo<destroy>&) {}
};

// Removes traffic that drives into it.
class destr : public Behaviour {
 public:
  static constexpr char kTrafficTag[] = "treficcar";
  void onTriggerEnter(Collider& other) override;
  static void reflect(TypeInfo<destr>&) {}
};

void registerSpawnerTypes();

}  // namespace curbside
