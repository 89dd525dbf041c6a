// Layout groups place their active children in sibling order (a grid, a row, a column), and
// ContentSizeFitter sizes an object to what its layout group or text asks for.
#pragma once

#include <vector>

#include "engine/ui/rect_transform.h"

namespace curbside {

class GameObject;

class LayoutGroup : public Behaviour {
 public:
  Padding padding;
  // Where the block of children sits inside the padded rectangle.
  TextAnchor childAlignment = TextAnchor::upperLeft;

  // Rectangles for the children in units, measured from the group's top-left corner, y down;
  // `size` is the group's own size in units.
  virtual std::vector<Rect> arrange(const std::vector<const GameObject*>& children,
                                    Vector2 size) const = 0;
  // The size the children need, padding included.
  virtual Vector2 preferredSize(const std::vector<const GameObject*>& children,
                                Vector2 available) const = 0;

  static void reflect(TypeInfo<LayoutGroup>& t);

 protected:
  LayoutGroup() = default;
};

enum class GridConstraint { flexible, fixedColumnCount, fixedRowCount };
std::span<const char* const> enumNames(GridConstraint);
template <>
struct FieldTraits<GridConstraint> : NamedEnumTraits<GridConstraint> {};

// Fills rows from the upper-left corner: left to right, then top to bottom.
class GridLayoutGroup : public LayoutGroup {
 public:
  Vector2 cellSize{100, 100};
  Vector2 spacing;
  GridConstraint constraint = GridConstraint::flexible;
  int constraintCount = 2;

  std::vector<Rect> arrange(const std::vector<const GameObject*>& children,
                            Vector2 size) const override;
  Vector2 preferredSize(const std::vector<const GameObject*>& children,
                        Vector2 available) const override;
  // Columns for that many children in a group that wide (units).
  int columnsFor(int count, float width) const;

  static void reflect(TypeInfo<GridLayoutGroup>& t);
};

// Children keep their own size (sizeDelta, or what their ContentSizeFitter asks for).
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;

  std::vector<Rect> arrange(const std::vector<const GameObject*>& children,
                            Vector2 size) const override;
  Vector2 preferredSize(const std::vector<const GameObject*>& children,
                        Vector2 available) const override;

 protected:
  explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

 private:
  bool vertical_;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
  static void reflect(TypeInfo<HorizontalLayoutGroup>& t);
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
  static void reflect(TypeInfo<VerticalLayoutGroup>& t);
};

enum class FitMode { unconstrained, preferredSize };
std::span<const char* const> enumNames(FitMode);
template <>
struct FieldTraits<FitMode> : NamedEnumTraits<FitMode> {};

// A scroll view's content grows with its grid this way.
class ContentSizeFitter : public Behaviour {
 public:
  FitMode horizontalFit = FitMode::unconstrained;
  FitMode verticalFit = FitMode::unconstrained;

  static void reflect(TypeInfo<ContentSizeFitter>& t);
};

// The size a child takes in a row or column, in units.
Vector2 layoutSizeOf(const GameObject& child);

}  // namespace curbside
