// Component accessors and the routine and delayed-call entry points, which the world runs.
#include "engine/scene/component.h"

#include "engine/scene/game_object.h"
#include "engine/scene/type_registry.h"
#include "engine/scene/world.h"

namespace curbside {

// Forwards a component's requests to its GameObject and, through that, to the World that runs it.
// The plain accessors read the object directly, so the component must already be attached. Routine
// and delayed-call requests go through world(), which throws EngineError until the object belongs
// to a world.
Transform& Component::transform() const {
  return gameObject_->transform();
}
const std::string& Component::name() const {
  return gameObject_->name;
}
const std::string& Component::tag() const {
  return gameObject_->tag;
}
bool Component::compareTag(std::string_view t) const {
  return gameObject_->tag == t;
}

// A failed lookup leaves type_ null, so the next call searches again and can find a type
// registered since.
const TypeInfoBase* Component::typeInfo() const {
  // Registered types stay for the whole run, so one found is kept; copies ask for every part.
  if (!type_) type_ = TypeRegistry::instance().find(std::type_index(typeid(*this)));
  return type_;
}

std::string Component::typeName() const {
  if (const TypeInfoBase* info = typeInfo()) return info->name();
  return typeid(*this).name();
}

World& Component::world() const {
  if (!gameObject_ || !gameObject_->world()) {
    throw EngineError("component " + typeName() + " is not in a running scene");
  }
  return *gameObject_->world();
}

RoutineHandle Component::startRoutine(Routine routine) {
  return world().startRoutine(*this, std::move(routine));
}
void Component::stopRoutine(RoutineHandle handle) {
  world().stopRoutine(handle);
}
void Component::stopAllRoutines() {
  world().stopRoutines(*this);
}

void Component::invoke(std::string_view operation, float delay) {
  // The -1 fills the interval place that invokeRepeating uses, as this call has none.
  world().invoke(*this, operation, delay, -1);
}
void Component::invokeRepeating(std::string_view operation, float firstDelay, float interval) {
  world().invoke(*this, operation, firstDelay, interval);
}
void Component::cancelInvoke() {
  world().cancelInvoke(*this, {});
}
void Component::cancelInvoke(std::string_view operation) {
  world().cancelInvoke(*this, operation);
}
bool Component::isInvoking(std::string_view operation) const {
  // Asks without world(), so a component outside a running scene answers false instead of
  // throwing.
  return gameObject_ && gameObject_->world() && gameObject_->world()->isInvoking(*this, operation);
}

void Behaviour::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // enabled_ is already updated here, so a refresh that asks isEnabled() gets the new state.
  // Without a world only the flag changes.
  if (attached() && gameObject().world()) gameObject().world()->refreshComponent(*this);
}

}  // namespace curbside
