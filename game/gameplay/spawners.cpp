// Spawners, per-frame copies and the clean-up of copies and traffic.
#include "game/gameplay/spawners.h"

#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace curbside {
namespace {

// Templates wait hidden in the scene; their copies go live at the mark.
void copyAt(World& world, const Ref<GameObject>& original, const Ref<Transform>& pose) {
  const GameObject* source = original.get();
  const Transform* at = pose.get();
  if (!source || !at) return;
  GameObject& copy = world.instantiate(*source, nullptr, false);
  copy.transform().setPositionAndRotation(at->position(), at->rotation());
  copy.setActive(true);
}

}  // namespace

void spawner::start() {
  // An interval of 0 would ask for a copy on every frame for ever; refuse it plainly.
  if (!(spawndelay > 0)) {
    Log::error("spawner on " + gameObject().path() + ": spawndelay must be above 0, got " +
               std::to_string(spawndelay) + "; nothing is spawned");
    return;
  }
  invokeRepeating("spwnbject", spawntime, spawndelay);
}

void spawner::spwnbject() {
  copyAt(world(), spawnee, cube);
}

void spawner::reflect(TypeInfo<spawner>& t) {
  t.field("spawnee", &spawner::spawnee)
      .field("spawntime", &spawner::spawntime)
      .field("spawndelay", &spawner::spawndelay)
      .field("cube", &spawner::cube);
  t.operation("spwnbject", &spawner::spwnbject);
}

void arowinstansiate::update() {
  copyAt(world(), arrowprefeb, cube);
}

void arowinstansiate::reflect(TypeInfo<arowinstansiate>& t) {
  t.field("arrowprefeb", &arowinstansiate::arrowprefeb).field("cube", &arowinstansiate::cube);
}

void destroy::start() {
  world().destroy(gameObject(), kLifetime);
}

void destr::onTriggerEnter(Collider& other) {
  GameObject& entered = other.gameObject();
  if (entered.compareTag(kTrafficTag) && !entered.isDestroying()) world().destroy(entered);
}

void registerSpawnerTypes() {
  TypeRegistry& r = TypeRegistry::instance();
  r.add<spawner>("spawner");
  r.add<arowinstansiate>("arowinstansiate");
  r.add<destroy>("destroy");
  r.add<destr>("destr");
}

}  // namespace curbside
