// Placing UI objects: from a root canvas (the whole screen) down through anchors and layout
// groups to each object's screen rectangle. Everything is computed from the current state, so
// there is no layout pass to forget.
#pragma once

#include <utility>
#include <vector>

#include "engine/core/rect.h"
#include "engine/scene/game_object.h"
#include "engine/ui/ui_parts.h"

namespace curbside {

class Canvas;

struct UiPlacement {
  Rect rect;            // screen pixels, origin bottom-left, y up
  Vector2 scale{1, 1};  // pixels per UI unit for this object's children (canvas × local scales)
};

// The running engine's screen size (from its input system), or 1920x1080 without one.
Vector2 uiScreenSize();

// The canvas nearest the scene root above (or on) an object; nested canvases are plain parts of
// it. Null when the object is not on a canvas.
Canvas* rootCanvasOf(const GameObject& object);
bool isRootCanvas(const Canvas& canvas);

UiPlacement canvasPlacement(const Canvas& canvas);
// An object's placement; an object on no canvas gets the whole screen at scale 1.
UiPlacement placementOf(const GameObject& object);

// Children a layout group on parent places (active, with a RectTransform), in sibling order,
// with their pixel rectangles; empty when parent has no enabled layout group.
std::vector<std::pair<const GameObject*, Rect>> layoutSlots(const GameObject& parent,
                                                            const UiPlacement& placed);
// A child's placement inside its parent's; slot is its rectangle from the parent's layout group.
UiPlacement placeChild(const UiPlacement& parent, const GameObject& child, const Rect* slot);
UiPlacement placeChild(const UiPlacement& parent, const GameObject& child, const UiParts& parts,
                       const Rect* slot);

// What the object's content asks for, in units: a layout group's extent, a text's size, or else
// its own sizeDelta. `available` is the room it has now.
Vector2 preferredSizeOf(const GameObject& object, Vector2 available);

// The effect of the canvas groups above an object (and on it).
struct GroupState {
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  const GameObject* notInteractableAt = nullptr;  // the group that turns interaction off
  const GameObject* passesRaycastsAt = nullptr;   // the group that lets the pointer through
};
GroupState groupStateOf(const GameObject& object);
// Applies the groups on one object to the state of its parent.
GroupState applyGroups(GroupState parent, const GameObject& object);

Rect intersect(const Rect& a, const Rect& b);

}  // namespace curbside
