// libFuzzer target: the level table read both ways the game can read content/levels/courses.json:
// whole, through the depth-checked parser and LevelTable::fromJson, and from its text, split
// into courses that are each read on first use. Refused or read; both ways agree on which, and on
// every course; every course read lies within the table's bounds.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/bounded_json.h"
#include "game/gameplay/level_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace curbside;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const JsonParseResult json = parseBoundedJson(text, LevelTable::kMaxDepth);
  const auto whole = json.ok() ? LevelTable::fromJson(json.value, "courses.json", error) : nullptr;
  if (json.ok() && !whole && error.empty()) __builtin_trap();  // a refusal always says why

  std::string textError;
  const auto split = LevelTable::fromText(std::string(text), "courses.json", textError);
  if (!split && textError.empty()) __builtin_trap();
  const bool splitReads = split && split->checkAll(textError);
  if (!splitReads && textError.empty()) __builtin_trap();
  if (splitReads != static_cast<bool>(whole)) __builtin_trap();
  if (!whole) return 0;

  if (split->size() != whole->size()) __builtin_trap();
  for (std::int32_t i = 0; static_cast<std::size_t>(i) < whole->size(); ++i) {
    const LevelCourse* course = whole->course(i);
    if (!course || !split->course(i) || !(*split->course(i) == *course)) __builtin_trap();
    if (!(split->summaries()[static_cast<std::size_t>(i)] == whole->summaries()[i]))
      __builtin_trap();
    if (course->pieces.size() > LevelTable::kMaxPieces) __builtin_trap();
    for (const CoursePiece& piece : course->pieces)
      if (!std::isfinite(piece.pose.at.x) || !std::isfinite(piece.pose.at.y)) __builtin_trap();
  }
  return 0;
}
