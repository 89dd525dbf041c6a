// How each field type is read from a scene file, copied into an instance and remapped.
// FieldTraits<V> has decode(json, V&, LoadContext&) and remap(V&, const RemapTable&); upper
// layers may add specialisations for their own value types.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/quaternion.h"
#include "engine/core/rect.h"
#include "engine/core/vector.h"
#include "engine/scene/asset.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/load_context.h"

namespace curbside {

// Picks, by a field's C++ type and at compile time, the code that reads it from JSON and the code
// that fixes it up in a copy. A decode checks the JSON kind and reports a mismatch to the
// LoadContext, so a load goes on past a bad field. References to objects cannot be bound while the
// tree is still being read, so their decode queues a binder that LoadContext::resolveReferences
// runs later, and the Ref must stay at its address until then. Here remap does work only for
// references and for arrays, which pass it on. The primary template has no body, so an unsupported
// type fails to compile.
template <class V, class Enable = void>
struct FieldTraits;

std::string describeJson(const nlohmann::json& value);
// Parses "path" or "path:Type" as written in reference fields.
void splitReference(const std::string& text, std::string& path, std::string& typeName);
// Finds the component of an object that a reference names: by registered type name if given.
Component* findReferencedComponent(GameObject& object, const std::string& typeName,
                                   bool (*isWanted)(Component&));

namespace detail {
// True when T::reflect can be named as an expression and T does not derive from Object.
template <class T>
struct IsReflectedStruct {
  template <class U>
  static auto test(int) -> decltype(U::reflect, std::true_type{});
  // Matches whatever U is, but test(0) prefers the int overload, so this one is chosen only when
  // U::reflect is ill-formed and the other drops out.
  template <class U>
  static std::false_type test(...);
  static constexpr bool value = decltype(test<T>(0))::value && !std::is_base_of_v<Object, T>;
};
// Callers pass the address of a first member and a count, so Vector2, Vector3 and Rect must keep
// their floats adjacent and in the order the file lists them.
bool readFloats(const nlohmann::json& j, float* out, int count, LoadContext& ctx, const char* what);
}  // namespace detail

template <>
struct FieldTraits<bool> {
  static const char* label() { return "bool"; }
  // On a mismatch v keeps the value it had, so a field's default survives the error; the number
  // and string decoders below do the same.
  static void decode(const nlohmann::json& j, bool& v, LoadContext& ctx) {
    if (j.is_boolean())
      v = j.get<bool>();
    else
      ctx.error("expected true or false, found " + describeJson(j));
  }
  static void remap(bool&, const RemapTable&) {}
};

template <>
struct FieldTraits<int> {
  static const char* label() { return "int"; }
  static void decode(const nlohmann::json& j, int& v, LoadContext& ctx) {
    // The range is checked at 64 bits before narrowing: 2147483648 is one past INT32_MAX and is
    // refused. So is 3.0, which the JSON library stores as a float.
    if (j.is_number_integer() && j.get<long long>() >= INT32_MIN && j.get<long long>() <= INT32_MAX)
      v = j.get<int>();
    else
      ctx.error("expected a 32-bit integer, found " + describeJson(j));
  }
  static void remap(int&, const RemapTable&) {}
};

template <>
struct FieldTraits<float> {
  static const char* label() { return "float"; }
  static void decode(const nlohmann::json& j, float& v, LoadContext& ctx) {
    // is_number() covers integers too, so 2 is accepted as well as 2.0.
    if (j.is_number())
      v = j.get<float>();
    else
      ctx.error("expected a number, found " + describeJson(j));
  }
  static void remap(float&, const RemapTable&) {}
};

template <>
struct FieldTraits<double> {
  static const char* label() { return "double"; }
  static void decode(const nlohmann::json& j, double& v, LoadContext& ctx) {
    if (j.is_number())
      v = j.get<double>();
    else
      ctx.error("expected a number, found " + describeJson(j));
  }
  static void remap(double&, const RemapTable&) {}
};

template <>
struct FieldTraits<std::string> {
  static const char* label() { return "string"; }
  static void decode(const nlohmann::json& j, std::string& v, LoadContext& ctx) {
    if (j.is_string())
      v = j.get<std::string>();
    else
      ctx.error("expected a string, found " + describeJson(j));
  }
  static void remap(std::string&, const RemapTable&) {}
};

template <>
struct FieldTraits<Vector2> {
  static const char* label() { return "Vector2"; }
  static void decode(const nlohmann::json& j, Vector2& v, LoadContext& ctx) {
    detail::readFloats(j, &v.x, 2, ctx, "[x, y]");
  }
  static void remap(Vector2&, const RemapTable&) {}
};

template <>
struct FieldTraits<Vector3> {
  static const char* label() { return "Vector3"; }
  static void decode(const nlohmann::json& j, Vector3& v, LoadContext& ctx) {
    detail::readFloats(j, &v.x, 3, ctx, "[x, y, z]");
  }
  static void remap(Vector3&, const RemapTable&) {}
};

// Rotations are written as Euler angles in degrees: [pitch, yaw, roll].
template <>
struct FieldTraits<Quaternion> {
  static const char* label() { return "rotation"; }
  static void decode(const nlohmann::json& j, Quaternion& q, LoadContext& ctx) {
    // The angles go into a temporary, and q is replaced only if all three were read.
    Vector3 e;
    if (detail::readFloats(j, &e.x, 3, ctx, "[pitch, yaw, roll]")) q = Quaternion::euler(e);
  }
  static void remap(Quaternion&, const RemapTable&) {}
};

// Colours are [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldTraits<Color> {
  static const char* label() { return "Color"; }
  static void decode(const nlohmann::json& j, Color& c, LoadContext& ctx);
  static void remap(Color&, const RemapTable&) {}
};

template <>
struct FieldTraits<Rect> {
  static const char* label() { return "Rect"; }
  static void decode(const nlohmann::json& j, Rect& r, LoadContext& ctx) {
    detail::readFloats(j, &r.x, 4, ctx, "[x, y, width, height]");
  }
  static void remap(Rect&, const RemapTable&) {}
};

// Enums are stored as their integer value.
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static const char* label() { return "enum"; }
  static void decode(const nlohmann::json& j, E& v, LoadContext& ctx) {
    // Seeded with the current value, so when the int decoder reports an error and writes nothing,
    // the cast back leaves v as it was.
    int raw = static_cast<int>(v);
    FieldTraits<int>::decode(j, raw, ctx);
    v = static_cast<E>(raw);
  }
  static void remap(E&, const RemapTable&) {}
};

template <class V>
struct FieldTraits<std::vector<V>> {
  static const char* label() { return "array"; }
  static void decode(const nlohmann::json& j, std::vector<V>& v, LoadContext& ctx) {
    if (!j.is_array()) {
      ctx.error(std::string("expected an array, found ") + describeJson(j));
      return;
    }
    // Sized first: deferred references point at the elements, which must not move.
    v.clear();
    // An element that fails to decode is reported and still keeps its slot, so indices go on
    // matching the file.
    v.resize(j.size());
    // Saved because nested arrays extend it in turn: in a field "grid", the third item of the
    // second row reports as "grid[1][2]". A deferred reference copies the name too, so it keeps
    // its own index.
    std::string field = ctx.field();
    for (std::size_t i = 0; i < j.size(); ++i) {
      ctx.setField(field + "[" + std::to_string(i) + "]");
      FieldTraits<V>::decode(j[i], v[i], ctx);
    }
    ctx.setField(field);
  }
  static void remap(std::vector<V>& v, const RemapTable& table) {
    for (auto& element : v) FieldTraits<V>::remap(element, table);
  }
};

// References: an object or component by path ("Canvas/Pause:Button"), or an asset by name.
template <class T>
struct FieldTraits<Ref<T>> {
  static const char* label() { return "reference"; }

  static void decode(const nlohmann::json& j, Ref<T>& ref, LoadContext& ctx) {
    // Cleared first, so null, a wrong kind or an unknown asset leaves the reference empty, not on
    // an old target.
    ref.reset();
    if (j.is_null()) return;
    if (!j.is_string()) {
      ctx.error("expected a reference (a path or name), found " + describeJson(j));
      return;
    }
    std::string text = j.get<std::string>();
    // Assets do not depend on the object tree, so they are bound at once; the other branch has to
    // wait for it.
    if constexpr (std::is_base_of_v<Asset, T>) {
      std::string why;
      // With no asset library the name is reported as unknown, without a reason.
      Asset* asset =
          ctx.assets() ? ctx.assets()->find(std::type_index(typeid(T)), text, &why) : nullptr;
      if (!asset) {
        ctx.error("unknown asset \"" + text + "\"" + (why.empty() ? "" : ": " + why));
        return;
      }
      // The cast is unchecked and relies on find() having been asked for T's own type_index.
      ref.reset(static_cast<T*>(asset));
    } else {
      std::string path, typeName;
      splitReference(text, path, typeName);
      // The binder keeps this raw address but copies the strings, since the locals are gone by the
      // time it runs.
      Ref<T>* target = &ref;
      ctx.deferReference(
          path, [target, typeName, text](GameObject& found) -> std::optional<std::string> {
            if constexpr (std::is_same_v<T, GameObject>) {
              if (!typeName.empty())
                return "a GameObject reference takes no component type: \"" + text + "\"";
              target->reset(&found);
            } else if constexpr (std::is_same_v<T, Transform>) {
              // A GameObject holds its Transform as a member, outside its component list, so no
              // search is needed.
              target->reset(&found.transform());
            } else {
              // Captures nothing, as it must to convert to a plain function pointer; T comes from
              // the enclosing template.
              Component* c = findReferencedComponent(found, typeName, [](Component& candidate) {
                return dynamic_cast<T*>(&candidate) != nullptr;
              });
              if (!c)
                return "no " + (typeName.empty() ? std::string("matching component") : typeName) +
                       " on \"" + found.path() + "\"";
              target->reset(dynamic_cast<T*>(c));
            }
            // No text means the reference was bound; a returned text becomes an error at the
            // field's recorded location.
            return std::nullopt;
          });
    }
  }

  static void remap(Ref<T>& ref, const RemapTable& table) {
    if (T* current = ref.get()) {
      // A target missing from the table lies outside what was copied and is kept: a copied menu
      // points to its own copied button, but still to the original of an object elsewhere in the
      // scene.
      if (Object* copy = table.find(current)) ref.reset(dynamic_cast<T*>(copy));
    }
  }
};

}  // namespace curbside
