// MeshRenderer: draws a mesh with a material at its object's pose.
#pragma once

#include <memory>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/scene/component.h"
#include "engine/scene/type_registry.h"

namespace curbside {

class MeshRenderer : public Behaviour {
 public:
  Ref<Mesh> mesh;
  // The material asset as the scene names it; every renderer that uses it shares it.
  Ref<Material> sharedMaterial;
  bool castShadows = true;
  bool receiveShadows = true;

  // This renderer's own copy of the shared material, made on the first call; changing it (a
  // paint colour) changes this renderer only. Without a shared material the copy starts white.
  // Assigning a different shared material afterwards drops the copy.
  Material& material();
  bool hasOwnMaterial() const;
  // What gets drawn: the own copy when there is one, otherwise the shared material (or null).
  const Material* drawnMaterial() const;

  // The mesh's bounds moved to the object's world pose; empty bounds without a mesh.
  Bounds worldBounds() const;

  static void reflect(TypeInfo<MeshRenderer>& t);

 private:
  std::shared_ptr<Material> own_;
  Ref<Material> copiedFrom_;  // the shared material the copy was made from
};

}  // namespace curbside
