// A fresh engine with physics, builders for the usual bodies and zones, and a probe component
// that writes every contact hook it gets into a journal.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/physics_world.h"

namespace curbside::testing {

using Journal = std::vector<std::string>;

class ContactProbe : public Behaviour {
 public:
  std::string label;
  std::shared_ptr<Journal> journal;
  // Runs after the hook is noted, for tests that act from inside a hook.
  std::function<void(const std::string& hook, Collider& other)> action;

  void onTriggerEnter(Collider& other) override { note("enter", other); }
  void onTriggerStay(Collider& other) override { note("stay", other); }
  void onTriggerExit(Collider& other) override { note("exit", other); }
  void onCollisionEnter(Collider& other) override { note("collision", other); }

 private:
  void note(const std::string& hook, Collider& other) {
    journal->push_back(label + "." + hook + ":" + other.gameObject().name);
    if (action) action(hook, other);
  }
};

inline int countOf(const Journal& journal, const std::string& entry) {
  return static_cast<int>(std::count(journal.begin(), journal.end(), entry));
}

class PhysicsFixture : public ::testing::Test {
 protected:
  PhysicsFixture() { registerPhysicsTypes(); }

  GameObject& object(const std::string& name, Vector3 position, Transform* parent = nullptr) {
    GameObject& o = GameObject::create(name, parent);
    o.transform().setPosition(position);
    return o;
  }
  BoxCollider& box(GameObject& o, Vector3 size, bool trigger = false) {
    auto& c = o.addComponent<BoxCollider>();
    c.size = size;
    c.isTrigger = trigger;
    return c;
  }
  // A static trigger box.
  GameObject& zone(const std::string& name, Vector3 position, Vector3 size = Vector3::one()) {
    GameObject& o = object(name, position);
    box(o, size, true);
    return o;
  }
  // A weightless dynamic body, moving at a constant velocity once the first step has run.
  Rigidbody& mover(GameObject& o, Vector3 velocity) {
    auto& body = o.addComponent<Rigidbody>();
    body.useGravity = false;
    body.angularDrag = 0;
    body.setVelocity(velocity);
    return body;
  }
  ContactProbe& probe(GameObject& o, const std::string& label) {
    auto& p = o.addComponent<ContactProbe>();
    p.label = label;
    p.journal = journal;
    return p;
  }
  // Runs frames of 1/60 s, one fixed step each, on the running engine (tests with a table make
  // one engine per case).
  static void steps(int count) { Engine::current().runFrames(count); }

  Engine engine;
  PhysicsWorld& physics = installPhysics(engine);
  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
};

}  // namespace curbside::testing
