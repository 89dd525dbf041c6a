// MeshRenderer's own material copy and world bounds.
#include "engine/render/mesh_renderer.h"

#include "engine/scene/transform.h"

namespace curbside {

// With no shared material both sides are null, so a default copy still counts as own. Comparing
// against the source is what makes an old copy lapse once sharedMaterial changes.
bool MeshRenderer::hasOwnMaterial() const {
  return own_ && copiedFrom_.get() == sharedMaterial.get();
}

Material& MeshRenderer::material() {
  if (!hasOwnMaterial()) {
    Material* shared = sharedMaterial.get();
    own_ = shared ? shared->instance() : std::make_shared<Material>();
    if (!shared) own_->name = "Default (Instance)";
    // Remembers the source, null included. Without it the next call would copy again and lose the
    // changes made to this copy.
    copiedFrom_.reset(shared);
  }
  return *own_;
}

const Material* MeshRenderer::drawnMaterial() const {
  return hasOwnMaterial() ? own_.get() : sharedMaterial.get();
}

Bounds MeshRenderer::worldBounds() const {
  const Mesh* m = mesh.get();
  if (!m || !attached()) return {};
  const Transform& t = transform();
  Vector3 lo = m->bounds.min(), hi = m->bounds.max();
  // Starts as a point at the first corner; starting from empty bounds would pull the world origin
  // into the box.
  Bounds out{t.transformPoint(lo), Vector3::zero()};
  for (int i = 1; i < 8; ++i) {
    // Each bit of i picks the low or high side of one axis: i = 5 gives hi.x, lo.y, hi.z.
    Vector3 corner{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
    out.encapsulate(t.transformPoint(corner));
  }
  return out;
}

void MeshRenderer::reflect(TypeInfo<MeshRenderer>& t) {
  t.field("mesh", &MeshRenderer::mesh)
      .field("sharedMaterial", &MeshRenderer::sharedMaterial)
      .field("castShadows", &MeshRenderer::castShadows)
      .field("receiveShadows", &MeshRenderer::receiveShadows);
}

}  // namespace curbside
