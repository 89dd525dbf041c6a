// Placement of UI objects from their canvas down, and the canvas-group rules along the way.
#include "engine/ui/ui_layout.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <unordered_map>

#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/scroll_rect.h"

namespace curbside {
namespace {

// Works out where UI objects sit on screen and how canvas groups affect them, from the current
// component state. placementOf() climbs to the topmost canvas, then comes back down, asking
// layoutSlots() for rectangles given by a layout group and placeChild() for the final one.
// Rectangles are in pixels while anchored positions, size deltas and layout results are in UI
// units, so the scale in UiPlacement converts between them at each level. uiPartsOf() supplies the
// components for this, with their types cached per thread.
std::vector<const GameObject*> layoutChildren(const GameObject& parent) {
  std::vector<const GameObject*> children;
  for (const Transform* t : parent.transform().children()) {
    const GameObject& child = t->gameObject();
    // Order matters: arrange() gets this list and its rectangles are matched back to it by index.
    // The object's own active flag is tested, so a layout can be worked out under an inactive
    // parent.
    if (child.activeSelf() && !child.isDestroying() && uiPartsOf(child).rect)
      children.push_back(&child);
  }
  return children;
}

// A scale of zero gives zero units instead of an infinite or NaN size.
float safeDivide(float a, float b) {
  return b != 0 ? a / b : 0;
}

// Flips a rectangle with a negative side (a mirrored object) so that contains() works.
Rect normalized(Rect r) {
  // A rectangle at x 10 with width -4 becomes x 6 with width 4.
  if (r.width < 0) r = {r.x + r.width, r.y, -r.width, r.height};
  if (r.height < 0) r = {r.x, r.y + r.height, r.width, -r.height};
  return r;
}

}  // namespace

namespace {

// The tag that lets uiPartsOf() use static_cast: a component gets a kind here only after a
// dynamic_cast to that class has succeeded.
enum class Kind {
  none,
  rectTransform,
  canvas,
  canvasGroup,
  rectMask,
  image,
  text,
  selectable,
  scrollRect,
  layoutGroup,
  contentSizeFitter,
};

// Casts match derived classes too, so Button, Toggle, Slider and Scrollbar all come out as
// selectable. Types that match nothing are remembered as none as well, which spares them the
// failed casts next time.
Kind classify(const Component& c) {
  if (dynamic_cast<const RectTransform*>(&c)) return Kind::rectTransform;
  if (dynamic_cast<const Image*>(&c)) return Kind::image;
  if (dynamic_cast<const Text*>(&c)) return Kind::text;
  if (dynamic_cast<const Selectable*>(&c)) return Kind::selectable;
  if (dynamic_cast<const Canvas*>(&c)) return Kind::canvas;
  if (dynamic_cast<const CanvasGroup*>(&c)) return Kind::canvasGroup;
  if (dynamic_cast<const RectMask*>(&c)) return Kind::rectMask;
  if (dynamic_cast<const ScrollRect*>(&c)) return Kind::scrollRect;
  if (dynamic_cast<const LayoutGroup*>(&c)) return Kind::layoutGroup;
  if (dynamic_cast<const ContentSizeFitter*>(&c)) return Kind::contentSizeFitter;
  return Kind::none;
}

// Keyed by the type_info's address: a type seen under two addresses just gets two entries.
Kind kindOf(const Component& c) {
  // One cache per thread, so lookups need no lock.
  thread_local std::unordered_map<const std::type_info*, Kind> known;
  const std::type_info* type = &typeid(c);
  auto it = known.find(type);
  if (it == known.end()) it = known.emplace(type, classify(c)).first;
  return it->second;
}

}  // namespace

UiParts uiPartsOf(const GameObject& object) {
  UiParts parts;
  for (auto& owned : object.components()) {
    Component* c = owned.get();
    Kind kind = kindOf(*c);
    if (kind == Kind::none) continue;
    bool on = c->isEnabled();
    switch (kind) {
      case Kind::none:
        break;
      case Kind::rectTransform:
        // The rectangle and the canvas are taken whether enabled or not; the other kinds below
        // count only while enabled.
        if (!parts.rect) parts.rect = static_cast<RectTransform*>(c);
        break;
      case Kind::canvas:
        if (!parts.canvas) parts.canvas = static_cast<Canvas*>(c);
        break;
      case Kind::canvasGroup:
        parts.hasGroups = parts.hasGroups || on;
        break;
      case Kind::rectMask:
        parts.masks = parts.masks || on;
        break;
      case Kind::image:
        // Image and text share the graphic slot, so the first enabled one wins and the other
        // pointer stays null even if the object has both.
        if (!parts.graphic && on) parts.graphic = parts.image = static_cast<Image*>(c);
        break;
      case Kind::text:
        if (!parts.graphic && on) parts.graphic = parts.text = static_cast<Text*>(c);
        break;
      case Kind::selectable:
        if (!parts.selectable && on) parts.selectable = static_cast<Selectable*>(c);
        break;
      case Kind::scrollRect:
        if (!parts.scrollRect && on) parts.scrollRect = static_cast<ScrollRect*>(c);
        break;
      case Kind::layoutGroup:
        if (!parts.layout && on) parts.layout = static_cast<LayoutGroup*>(c);
        break;
      case Kind::contentSizeFitter:
        if (!parts.fitter && on) parts.fitter = static_cast<ContentSizeFitter*>(c);
        break;
    }
  }
  return parts;
}

Vector2 uiScreenSize() {
  if (Engine::exists()) {
    if (Input* input = Engine::current().findSystem<Input>()) return input->screenSize();
  }
  return {static_cast<float>(Input::kDefaultScreenWidth),
          static_cast<float>(Input::kDefaultScreenHeight)};
}

Canvas* rootCanvasOf(const GameObject& object) {
  Canvas* found = nullptr;
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    // Overwritten on the way up, so the canvas nearest the root is the one left at the end.
    if (Canvas* c = t->gameObject().getComponent<Canvas>()) found = c;
  }
  return found;
}

bool isRootCanvas(const Canvas& canvas) {
  return rootCanvasOf(canvas.gameObject()) == &canvas;
}

UiPlacement canvasPlacement(const Canvas& canvas) {
  Vector2 screen = uiScreenSize();
  // A root canvas covers the screen whatever its own RectTransform says; only the scale comes from
  // the canvas.
  float s = canvas.scaleFor(screen);
  return {Rect(0, 0, screen.x, screen.y), {s, s}};
}

UiPlacement placementOf(const GameObject& object) {
  std::vector<const GameObject*> chain;  // object first, scene root last
  for (const Transform* t = &object.transform(); t; t = t->parent())
    chain.push_back(&t->gameObject());
  int top = -1;
  const Canvas* canvas = nullptr;
  for (int i = 0; i < static_cast<int>(chain.size()); ++i) {
    if (const Canvas* c = chain[i]->getComponent<Canvas>()) {
      // The last match is the outermost canvas; nested ones are then placed like ordinary
      // children.
      top = i;
      canvas = c;
    }
  }
  if (!canvas) {
    Vector2 screen = uiScreenSize();
    return {Rect(0, 0, screen.x, screen.y), {1, 1}};
  }
  UiPlacement placed = canvasPlacement(*canvas);
  // Each level needs its parent's finished placement, hence the walk from the canvas down to index
  // 0. When the object is the canvas itself the loop does not run.
  for (int i = top - 1; i >= 0; --i) {
    // The parent's whole layout is computed to find one child's slot, so placing many objects this
    // way costs more than the UI walk, which computes it once per parent.
    auto slots = layoutSlots(*chain[i + 1], placed);
    const Rect* slot = nullptr;
    for (auto& [child, rect] : slots) {
      if (child == chain[i]) slot = &rect;
    }
    placed = placeChild(placed, *chain[i], slot);
  }
  return placed;
}

std::vector<std::pair<const GameObject*, Rect>> layoutSlots(const GameObject& parent,
                                                            const UiPlacement& placed) {
  std::vector<std::pair<const GameObject*, Rect>> slots;
  const LayoutGroup* group = uiPartsOf(parent).layout;
  if (!group) return slots;
  std::vector<const GameObject*> children = layoutChildren(parent);
  Vector2 s = placed.scale;
  // Layout groups arrange in units, so the pixel size is divided by the scale first and multiplied
  // back below.
  Vector2 units{safeDivide(placed.rect.width, s.x), safeDivide(placed.rect.height, s.y)};
  std::vector<Rect> rects = group->arrange(children, units);
  const Rect& p = placed.rect;
  for (std::size_t i = 0; i < children.size() && i < rects.size(); ++i) {
    const Rect& u = rects[i];
    // Layout rectangles measure y down from the parent's top, while screen y goes up. With yMax
    // 600 and scale 2, a child at y 10 and 40 high has its top at 580 and its bottom at 500.
    float top = p.yMax() - u.y * s.y;
    slots.emplace_back(children[i],
                       Rect(p.x + u.x * s.x, top - u.height * s.y, u.width * s.x, u.height * s.y));
  }
  return slots;
}

UiPlacement placeChild(const UiPlacement& parent, const GameObject& child, const Rect* slot) {
  return placeChild(parent, child, uiPartsOf(child), slot);
}

UiPlacement placeChild(const UiPlacement& parent, const GameObject& child, const UiParts& parts,
                       const Rect* slot) {
  const RectTransform* rt = parts.rect;
  if (!rt) return parent;  // a plain grouping object spans its parent
  Vector2 s = parent.scale;
  const Rect& p = parent.rect;
  Rect r;
  if (slot) {
    // A slot replaces the anchors, size delta and any content size fitter; only the pivot and
    // local scale still apply.
    r = *slot;
  } else {
    Vector2 span = rt->anchorMax - rt->anchorMin;
    // The anchors take a share of the parent and sizeDelta adds units. In a parent 800 wide at
    // scale 2, anchors 0 to 0.5 and a delta of 20 give 400 + 40 = 440.
    Vector2 size{span.x * p.width + rt->sizeDelta.x * s.x,
                 span.y * p.height + rt->sizeDelta.y * s.y};
    if (const ContentSizeFitter* fit = parts.fitter) {
      // Fitting comes before positioning, so a fitted object grows about its pivot. The two axes
      // are fitted independently.
      Vector2 wanted = preferredSizeOf(child, {safeDivide(size.x, s.x), safeDivide(size.y, s.y)});
      if (fit->horizontalFit == FitMode::preferredSize) size.x = wanted.x * s.x;
      if (fit->verticalFit == FitMode::preferredSize) size.y = wanted.y * s.y;
    }
    // The reference point lies between the anchors in proportion to the pivot: anchors 0 and 0.5
    // with pivot 0.5 give a quarter of the parent's width.
    Vector2 anchor{p.x + p.width * lerpUnclamped(rt->anchorMin.x, rt->anchorMax.x, rt->pivot.x),
                   p.y + p.height * lerpUnclamped(rt->anchorMin.y, rt->anchorMax.y, rt->pivot.y)};
    Vector2 pivot{anchor.x + rt->anchoredPosition.x * s.x, anchor.y + rt->anchoredPosition.y * s.y};
    r = Rect(pivot.x - size.x * rt->pivot.x, pivot.y - size.y * rt->pivot.y, size.x, size.y);
  }
  // The object's own scale grows or shrinks it about its pivot, children included.
  Vector3 local = child.transform().localScale();
  // Taken again from the rectangle, since a slot brings no pivot point of its own. With x 100,
  // width 200 and pivot 0.5, a local scale of 2 gives x 0 and width 400.
  Vector2 pivot{r.x + r.width * rt->pivot.x, r.y + r.height * rt->pivot.y};
  r = Rect(pivot.x - (pivot.x - r.x) * local.x, pivot.y - (pivot.y - r.y) * local.y,
           r.width * local.x, r.height * local.y);
  // Mirroring is dropped from both rectangle and scale, so children of an object with negative
  // scale are laid out as if it were positive.
  return {normalized(r), {s.x * std::fabs(local.x), s.y * std::fabs(local.y)}};
}

Vector2 preferredSizeOf(const GameObject& object, Vector2 available) {
  UiParts parts = uiPartsOf(object);
  // A layout group outranks the object's own text, as its extent comes from the children.
  if (const LayoutGroup* group = parts.layout)
    return group->preferredSize(layoutChildren(object), available);
  if (parts.text) return parts.text->preferredSize();
  if (parts.rect) return parts.rect->sizeDelta;
  return available;
}

GroupState applyGroups(GroupState state, const GameObject& object) {
  for (auto& c : object.components()) {
    auto* g = dynamic_cast<const CanvasGroup*>(c.get());
    if (!g || !g->isEnabled()) continue;
    // The reset also drops alpha and the recorded culprits, including those of an earlier group on
    // this same object.
    if (g->ignoreParentGroups) state = GroupState{};
    state.alpha *= g->alpha;
    // Recorded only at the first switch-off, so going down from the root the outermost group
    // responsible is the one named.
    if (!g->interactable && state.interactable) {
      state.interactable = false;
      state.notInteractableAt = &object;
    }
    if (!g->blocksRaycasts && state.blocksRaycasts) {
      state.blocksRaycasts = false;
      state.passesRaycastsAt = &object;
    }
  }
  return state;
}

GroupState groupStateOf(const GameObject& object) {
  std::vector<const GameObject*> chain;
  for (const Transform* t = &object.transform(); t; t = t->parent())
    chain.push_back(&t->gameObject());
  GroupState state;
  // Must run from the root down, because ignoreParentGroups discards whatever was gathered before
  // it.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) state = applyGroups(state, **it);
  return state;
}

Rect intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
  float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  // Rectangles that do not meet give zero size, not a negative one: 0..10 and 20..30 would
  // otherwise have width -10.
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace curbside
