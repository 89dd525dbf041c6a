// JsonFieldReader: reads the fields of one JSON object of a content file, stopping at the first
// fault with an error naming the file and the field's full path ("levels[2].goal.heading").
#pragma once

#include <cmath>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/core/vector.h"
#include "engine/scene/field_traits.h"

namespace curbside {

// Reads and range-checks the fields of one JSON object into the caller's variables. Each typed
// method goes through find() and then checks the value itself; an output is written only when its
// check passes. The first failure writes the error text and clears ok_, after which find() returns
// null and later reads do nothing, so a caller can read all fields in a row and test ok() once at
// the end. Nested objects get a reader of their own, built from object() or array() and a
// childPrefix().
class JsonFieldReader {
 public:
  JsonFieldReader(const nlohmann::json& object, const std::string& file, std::string prefix,
                  std::string& error)
      : object_(object), file_(file), prefix_(std::move(prefix)), error_(error) {}

  bool ok() const { return ok_; }
  const std::string& prefix() const { return prefix_; }

  // Only the first failure is kept, as later ones may just follow from it. The result is always
  // false, so a caller can return it directly.
  bool fail(const std::string& key, const std::string& what) {
    if (ok_) error_ = file_ + ": " + prefix_ + key + ": " + what;
    ok_ = false;
    return false;
  }

  // The stream's six significant digits hide float rounding: 0.1f widened to double still prints
  // as 0.1.
  static std::string range(double low, double high) {
    std::ostringstream out;
    out << low << ".." << high;
    return out.str();
  }

  // Every key must be one of these, so a misspelt field is not silently ignored.
  void onlyKnown(std::initializer_list<const char*> keys) {
    // Needs a JSON object, since key() throws on iterators over other kinds. Testing ok_ ends the
    // loop at the first unknown key.
    for (auto it = object_.begin(); ok_ && it != object_.end(); ++it) {
      bool known = false;
      for (const char* k : keys) known = known || it.key() == k;
      if (!known) fail(it.key(), "unknown field");
    }
  }

  // `expected()` words what the field should hold; it is only built for an error, since the
  // numbers in it cost more to format than the field costs to read.
  template <class Expected>
  const nlohmann::json* find(const char* key, bool required, Expected&& expected) {
    if (!ok_) return nullptr;
    auto it = object_.find(key);
    // An absent optional field is no failure: the caller gets null and its output keeps its
    // default. An explicit null counts as present and goes on to the caller's type check.
    if (it == object_.end()) {
      if (required) fail(key, "missing (expected " + std::string(expected()) + ")");
      return nullptr;
    }
    return &*it;
  }

  void number(const char* key, float& out, float low, float high, bool required = true) {
    auto expected = [&] { return "a number in " + range(low, high); };
    const nlohmann::json* j = find(key, required, expected);
    if (!j) return;
    // The kind is tested first because get<double>() throws on a string. Both bounds are
    // inclusive.
    const bool good = j->is_number() && j->get<double>() >= low && j->get<double>() <= high;
    if (!good) {
      fail(key, "expected " + expected() + ", found " + describeJson(*j));
      return;
    }
    out = static_cast<float>(j->get<double>());
  }

  void integer(const char* key, std::int32_t& out, std::int32_t low, std::int32_t high,
               bool required = true) {
    auto expected = [&] { return "a whole number in " + range(low, high); };
    const nlohmann::json* j = find(key, required, expected);
    if (!j) return;
    // A number written as 3.0 is refused, since the JSON library stores it as a float.
    const bool good =
        j->is_number_integer() && j->get<std::int64_t>() >= low && j->get<std::int64_t>() <= high;
    if (!good) {
      fail(key, "expected " + expected() + ", found " + describeJson(*j));
      return;
    }
    out = static_cast<std::int32_t>(j->get<std::int64_t>());
  }

  void boolean(const char* key, bool& out, bool required = true) {
    const nlohmann::json* j = find(key, required, [] { return "true or false"; });
    if (!j) return;
    if (!j->is_boolean()) {
      fail(key, "expected true or false, found " + describeJson(*j));
      return;
    }
    out = j->get<bool>();
  }

  void text(const char* key, std::string& out, bool required = true) {
    const nlohmann::json* j = find(key, required, [] { return "a non-empty string"; });
    if (!j) return;
    // An empty string is refused even when the field is optional; leave the key out instead.
    if (!j->is_string() || j->get<std::string>().empty()) {
      fail(key, "expected a non-empty string, found " + describeJson(*j));
      return;
    }
    out = j->get<std::string>();
  }

  // [x, y] or [x, y, z] (as Vector3 with y taken from the array), each within ±limit.
  void vector(const char* key, Vector3& out, float limit, bool required = true) {
    auto expected = [&] { return "[x, y, z], each within " + range(-limit, limit); };
    const nlohmann::json* j = find(key, required, expected);
    if (!j) return;
    // numbers() may fill some entries before it meets a bad one, so it works on a local array and
    // out stays whole.
    float values[3] = {};
    if (!numbers(*j, values, 3, limit)) {
      fail(key, "expected " + expected() + ", found " + describeJson(*j));
      return;
    }
    out = {values[0], values[1], values[2]};
  }

  void vector(const char* key, Vector2& out, float limit, bool required = true) {
    auto expected = [&] { return "[x, y], each within " + range(-limit, limit); };
    const nlohmann::json* j = find(key, required, expected);
    if (!j) return;
    float values[2] = {};
    if (!numbers(*j, values, 2, limit)) {
      fail(key, "expected " + expected() + ", found " + describeJson(*j));
      return;
    }
    out = {values[0], values[1]};
  }

  const nlohmann::json* object(const char* key, bool required = true) {
    const nlohmann::json* j = find(key, required, [] { return "an object"; });
    // Null means either an absent optional field or a failure; ok() tells them apart. A non-null
    // result points into object_.
    if (j && !j->is_object()) {
      fail(key, "expected an object, found " + describeJson(*j));
      return nullptr;
    }
    return j;
  }

  const nlohmann::json* array(const char* key, bool required = true) {
    const nlohmann::json* j = find(key, required, [] { return "an array"; });
    if (j && !j->is_array()) {
      fail(key, "expected an array, found " + describeJson(*j));
      return nullptr;
    }
    return j;
  }

  // A reader for the object at `key` (or `key[index]`), continuing this one's path.
  std::string childPrefix(const std::string& key) const { return prefix_ + key + "."; }
  // From an empty prefix, ("levels", 2) gives "levels[2]."; childPrefix("goal") on that reader
  // gives "levels[2].goal.", and a failing key "heading" completes the path.
  std::string childPrefix(const std::string& key, std::size_t index) const {
    return prefix_ + key + "[" + std::to_string(index) + "].";
  }

 private:
  static bool numbers(const nlohmann::json& j, float* out, std::size_t count, float limit) {
    if (!j.is_array() || j.size() != count) return false;
    for (std::size_t i = 0; i < count; ++i) {
      // Written as a negated <= so that a NaN, which fails every comparison, is refused as well.
      if (!j[i].is_number() || !(std::fabs(j[i].get<double>()) <= limit)) return false;
      out[i] = j[i].get<float>();
    }
    return true;
  }

  // The object, file name and error string are held by reference and must outlive the reader.
  const nlohmann::json& object_;
  const std::string& file_;
  std::string prefix_;
  std::string& error_;
  // Belongs to this reader alone: a child's failure does not clear it, so check the child's ok()
  // before reading on here.
  bool ok_ = true;
};

}  // namespace curbside
