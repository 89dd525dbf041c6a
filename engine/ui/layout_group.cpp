// Grid, row and column layouts, and content size fitting.
#include "engine/ui/layout_group.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/scene/game_object.h"
#include "engine/ui/ui_layout.h"

namespace curbside {

// Computes where a layout group's children go and how much room they need. Each arrange returns
// one rectangle per child, in the order given, measured from the group's top-left corner with y
// down; preferredSize gives the matching total with padding. Rows and columns ask layoutSizeOf for
// each child's size, which in turn consults the child's ContentSizeFitter, whereas grids give
// every child the same cell. Nothing here moves an object: the results are only returned.
std::span<const char* const> enumNames(GridConstraint) {
  static constexpr std::array<const char*, 3> kNames = {"Flexible", "FixedColumnCount",
                                                        "FixedRowCount"};
  return kNames;
}

std::span<const char* const> enumNames(FitMode) {
  static constexpr std::array<const char*, 2> kNames = {"Unconstrained", "PreferredSize"};
  return kNames;
}

Vector2 layoutSizeOf(const GameObject& child) {
  UiParts parts = uiPartsOf(child);
  // A child without a RectTransform starts from a zero size; a fitter then replaces only the axes
  // set to preferredSize.
  Vector2 size = parts.rect ? parts.rect->sizeDelta : Vector2{};
  if (const ContentSizeFitter* fit = parts.fitter) {
    Vector2 wanted = preferredSizeOf(child, size);
    if (fit->horizontalFit == FitMode::preferredSize) size.x = wanted.x;
    if (fit->verticalFit == FitMode::preferredSize) size.y = wanted.y;
  }
  return size;
}

void LayoutGroup::reflect(TypeInfo<LayoutGroup>& t) {
  t.field("padding", &LayoutGroup::padding).field("childAlignment", &LayoutGroup::childAlignment);
}

// ---- grid ----

int GridLayoutGroup::columnsFor(int count, float width) const {
  // At least 1, because it is used as a divisor below.
  int fixed = std::max(1, constraintCount);
  switch (constraint) {
    case GridConstraint::fixedColumnCount:
      return fixed;
    case GridConstraint::fixedRowCount:
      // Rounds up so that the rows asked for are enough: 7 children in 3 rows need 3 columns.
      // Fewer rows may result, as 5 children in 4 rows give 2 columns and so 3 rows.
      return std::max(1, (count + fixed - 1) / fixed);
    case GridConstraint::flexible:
      break;
  }
  float step = cellSize.x + spacing.x;
  // Cells that do not advance cannot be divided into the width, so all children go in one row.
  if (step <= 0) return std::max(1, count);
  // n cells have only n - 1 gaps, so one extra spacing is added before dividing. Without padding,
  // a width of 320 with cells of 100 and gaps of 10 gives 330 / 110 = 3 columns.
  float room = width - padding.horizontal() + spacing.x;
  // The small addition stops a rounding error just below a whole number from losing a column.
  return std::max(1, static_cast<int>(std::floor(room / step + 0.001f)));
}

std::vector<Rect> GridLayoutGroup::arrange(const std::vector<const GameObject*>& children,
                                           Vector2 size) const {
  int count = static_cast<int>(children.size());
  std::vector<Rect> rects;
  if (count == 0) return rects;
  int columns = columnsFor(count, size.x);
  // A single short row is aligned by the columns it really fills, not by those that would fit.
  int usedColumns = std::min(columns, count);
  int rows = (count + columns - 1) / columns;
  Vector2 block{usedColumns * cellSize.x + (usedColumns - 1) * spacing.x,
                rows * cellSize.y + (rows - 1) * spacing.y};
  Vector2 align = alignmentFraction(childAlignment);
  // The alignment fraction shares out the leftover space. When the block is larger than the room
  // the leftover is negative, so a centred block overflows equally on both sides.
  float startX = padding.left + (size.x - padding.horizontal() - block.x) * align.x;
  float startY = padding.top + (size.y - padding.vertical() - block.y) * align.y;
  for (int i = 0; i < count; ++i) {
    int column = i % columns, row = i / columns;
    rects.emplace_back(startX + column * (cellSize.x + spacing.x),
                       startY + row * (cellSize.y + spacing.y), cellSize.x, cellSize.y);
  }
  return rects;
}

Vector2 GridLayoutGroup::preferredSize(const std::vector<const GameObject*>& children,
                                       Vector2 available) const {
  int count = static_cast<int>(children.size());
  // Unlike arrange, this counts every column even if the children fill fewer. With no children the
  // height is padding alone, but the width still includes at least one column.
  int columns = columnsFor(count, available.x);
  int rows = count == 0 ? 0 : (count + columns - 1) / columns;
  auto extent = [](int cells, float cell, float gap) {
    // Zero cells are handled apart, or the formula would subtract a gap.
    return cells == 0 ? 0.0f : cells * cell + (cells - 1) * gap;
  };
  return {padding.horizontal() + extent(columns, cellSize.x, spacing.x),
          padding.vertical() + extent(rows, cellSize.y, spacing.y)};
}

void GridLayoutGroup::reflect(TypeInfo<GridLayoutGroup>& t) {
  t.inherits<LayoutGroup>();
  t.field("cellSize", &GridLayoutGroup::cellSize)
      .field("spacing", &GridLayoutGroup::spacing)
      .field("constraint", &GridLayoutGroup::constraint)
      .field("constraintCount", &GridLayoutGroup::constraintCount);
}

// ---- row and column ----

std::vector<Rect> HorizontalOrVerticalLayoutGroup::arrange(
    const std::vector<const GameObject*>& children, Vector2 size) const {
  std::vector<Vector2> sizes;
  for (const GameObject* child : children) sizes.push_back(layoutSizeOf(*child));
  // preferredSize includes the padding, which is taken off again to leave the children and their
  // gaps.
  Vector2 block = preferredSize(children, size);
  block = {block.x - padding.horizontal(), block.y - padding.vertical()};
  Vector2 align = alignmentFraction(childAlignment);
  Vector2 room{size.x - padding.horizontal(), size.y - padding.vertical()};
  // Only the block as a whole is aligned along the layout's direction: a 200 high column in 300 of
  // room starts 50 down when centred.
  float along = vertical_ ? padding.top + (room.y - block.y) * align.y
                          : padding.left + (room.x - block.x) * align.x;
  std::vector<Rect> rects;
  for (Vector2 s : sizes) {
    if (vertical_) {
      // Across the layout's direction each child is aligned on its own, so children of different
      // widths do not share a left edge unless aligned left.
      rects.emplace_back(padding.left + (room.x - s.x) * align.x, along, s.x, s.y);
      along += s.y + spacing;
    } else {
      rects.emplace_back(along, padding.top + (room.y - s.y) * align.y, s.x, s.y);
      along += s.x + spacing;
    }
  }
  return rects;
}

Vector2 HorizontalOrVerticalLayoutGroup::preferredSize(
    const std::vector<const GameObject*>& children, Vector2) const {
  // These are the sum along the layout and the largest size across it; for a row, "widest" holds
  // the tallest child.
  float total = 0, widest = 0;
  for (const GameObject* child : children) {
    Vector2 s = layoutSizeOf(*child);
    total += vertical_ ? s.y : s.x;
    widest = std::max(widest, vertical_ ? s.x : s.y);
  }
  // The size is unsigned, so subtracting 1 for an empty list would wrap to a huge number.
  if (!children.empty()) total += spacing * static_cast<float>(children.size() - 1);
  return vertical_ ? Vector2{padding.horizontal() + widest, padding.vertical() + total}
                   : Vector2{padding.horizontal() + total, padding.vertical() + widest};
}

void HorizontalLayoutGroup::reflect(TypeInfo<HorizontalLayoutGroup>& t) {
  t.inherits<LayoutGroup>();
  // Registered here and in the column class because their shared base declares no reflect of its
  // own.
  t.field("spacing", &HorizontalLayoutGroup::spacing);
}

void VerticalLayoutGroup::reflect(TypeInfo<VerticalLayoutGroup>& t) {
  t.inherits<LayoutGroup>();
  t.field("spacing", &VerticalLayoutGroup::spacing);
}

void ContentSizeFitter::reflect(TypeInfo<ContentSizeFitter>& t) {
  t.field("horizontalFit", &ContentSizeFitter::horizontalFit)
      .field("verticalFit", &ContentSizeFitter::verticalFit);
}

}  // namespace curbside
