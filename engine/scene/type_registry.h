// The type registry: for every component and value type the scene files may name, its fields
// and its bindable operations, listed once next to the type in a static reflect(TypeInfo<T>&).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

#include "engine/scene/field_traits.h"

namespace curbside {

// The fixed argument of an operation bound in a scene file (button listeners, delayed calls).
using OperationArgument = std::variant<std::monostate, int, float, bool, std::string>;

enum class ArgumentKind { none, integer, floating, boolean, text };
const char* toString(ArgumentKind kind);
ArgumentKind kindOf(const OperationArgument& argument);

// One bindable method with its type erased. A caller should compare kindOf(argument) with the
// expected kind before calling, because the stored function throws std::bad_variant_access on a
// mismatch.
struct OperationInfo {
  std::string name;
  ArgumentKind argument = ArgumentKind::none;
  std::function<void(Component&, const OperationArgument&)> call;
};

// Field access is type-erased: `object` is the Component* for components, the struct for values.
struct FieldInfo {
  std::string name;
  // Describes the kind of value rather than this field; a reflected struct, for one, has the label
  // "object".
  std::string label;
  std::function<void(const nlohmann::json&, void* object, LoadContext&)> decode;
  std::function<void(const void* from, void* to)> copy;
  std::function<void(void* object, const RemapTable&)> remap;
};

// The part of a type's description that does not depend on T, so that the registry can hold all
// types in one map. Entries are deleted through this base, hence the virtual destructor.
class TypeInfoBase {
 public:
  virtual ~TypeInfoBase() = default;

  const std::string& name() const { return name_; }
  std::type_index cppType() const { return cppType_; }
  // Judged by the factory and not by inheritance: an abstract component type can be registered for
  // its fields and still answers false.
  bool isComponent() const { return static_cast<bool>(create_); }
  const std::vector<FieldInfo>& fields() const { return fields_; }
  const std::vector<OperationInfo>& operations() const { return operations_; }
  const FieldInfo* findField(std::string_view name) const;
  const OperationInfo* findOperation(std::string_view name) const;

  std::unique_ptr<Component> create() const;
  // A new instance with every registered field copied from the original.
  std::unique_ptr<Component> clone(const Component& original) const;
  void remap(Component& copy, const RemapTable& table) const;

 protected:
  TypeInfoBase(std::string name, std::type_index type) : name_(std::move(name)), cppType_(type) {}

  std::string name_;
  std::type_index cppType_;
  std::vector<FieldInfo> fields_;
  std::vector<OperationInfo> operations_;
  std::function<std::unique_ptr<Component>()> create_;
};

// Filled by T::reflect through chained calls, since field, operation and inherits each return the
// same object. The order of the calls is the order in which fields and operations are stored and
// searched.
template <class T>
class TypeInfo : public TypeInfoBase {
 public:
  explicit TypeInfo(std::string name) : TypeInfoBase(std::move(name), std::type_index(typeid(T))) {
    // Decided at compile time, so an abstract component or a plain struct can still be described;
    // it only gets no factory.
    if constexpr (std::is_base_of_v<Component, T> && std::is_default_constructible_v<T> &&
                  !std::is_abstract_v<T>) {
      create_ = [] {
        auto c = std::make_unique<T>();
        // The mask is worked out here, where the concrete type is known. World::registerHooks
        // later reads it to choose the update lists.
        c->hooks_ = hookMaskOf<T>();
        return std::unique_ptr<Component>(std::move(c));
      };
    }
  }

  template <class V, class Owner>
  TypeInfo& field(std::string name, V Owner::*member) {
    // The member may belong to a base class of T, but not to an unrelated type.
    static_assert(std::is_base_of_v<Owner, T>);
    FieldInfo f;
    f.name = std::move(name);
    f.label = FieldTraits<V>::label();
    // Only the member pointer is captured, so the same function serves every instance.
    f.decode = [member](const nlohmann::json& j, void* object, LoadContext& ctx) {
      FieldTraits<V>::decode(j, self(object).*member, ctx);
    };
    f.copy = [member](const void* from, void* to) {
      // self() takes a mutable pointer, hence the cast; the source is only read. The value is
      // copied with V's own assignment, and whatever it refers to stays the same until remap runs.
      self(to).*member = self(const_cast<void*>(from)).*member;
    };
    f.remap = [member](void* object, const RemapTable& table) {
      FieldTraits<V>::remap(self(object).*member, table);
    };
    fields_.push_back(std::move(f));
    return *this;
  }

  // The method's parameter type selects the overload and with it the kind recorded. A method with
  // other parameters does not compile here.
  template <class Owner>
  TypeInfo& operation(std::string name, void (Owner::*method)()) {
    return addOperation(std::move(name), ArgumentKind::none,
                        [method](T& t, const OperationArgument&) { (t.*method)(); });
  }
  template <class Owner>
  TypeInfo& operation(std::string name, void (Owner::*method)(int)) {
    // std::get does not convert: an int argument given to a float operation throws instead of
    // being widened.
    return addOperation(
        std::move(name), ArgumentKind::integer,
        [method](T& t, const OperationArgument& a) { (t.*method)(std::get<int>(a)); });
  }
  template <class Owner>
  TypeInfo& operation(std::string name, void (Owner::*method)(float)) {
    return addOperation(
        std::move(name), ArgumentKind::floating,
        [method](T& t, const OperationArgument& a) { (t.*method)(std::get<float>(a)); });
  }
  template <class Owner>
  TypeInfo& operation(std::string name, void (Owner::*method)(bool)) {
    return addOperation(
        std::move(name), ArgumentKind::boolean,
        [method](T& t, const OperationArgument& a) { (t.*method)(std::get<bool>(a)); });
  }
  // Accepts parameters a const std::string& converts to, such as std::string or std::string_view.
  // A method taking a view sees the argument's own text, so it must not keep the view beyond the
  // life of that argument.
  template <class Owner, class S>
  requires std::is_convertible_v<const std::string&, S> TypeInfo& operation(
      std::string name, void (Owner::*method)(S)) {
    return addOperation(
        std::move(name), ArgumentKind::text,
        [method](T& t, const OperationArgument& a) { (t.*method)(std::get<std::string>(a)); });
  }

  // Takes over the fields and operations of a registered base type.
  template <class Base>
  TypeInfo& inherits();

 private:
  static T& self(void* object) {
    if constexpr (std::is_base_of_v<Component, T>) {
      // For components the void pointer was made from a Component*, so it must first become one
      // again. Going straight to T* would give a wrong address when Component is not the first
      // base.
      return static_cast<T&>(*static_cast<Component*>(object));
    } else {
      return *static_cast<T*>(object);
    }
  }
  TypeInfo& addOperation(std::string name, ArgumentKind kind,
                         std::function<void(T&, const OperationArgument&)> call) {
    // Wraps the typed call so that all operations fit one list. The cast is unchecked: the
    // component must be a T or derived from it.
    operations_.push_back({std::move(name), kind, [call](Component& c, const OperationArgument& a) {
                             call(static_cast<T&>(c), a);
                           }});
    return *this;
  }
  template <class>
  friend class TypeInfo;
};

// Process-wide: types are registered once at start-up and only read afterwards.
class TypeRegistry {
 public:
  static TypeRegistry& instance();

  // Registers T under a name, filling it from T::reflect when T has one; a second call is a no-op.
  template <class T>
  TypeInfo<T>& add(std::string name);
  const TypeInfoBase* find(std::string_view name) const;
  const TypeInfoBase* find(std::type_index type) const;
  template <class T>
  const TypeInfoBase* find() const {
    return find(std::type_index(typeid(T)));
  }
  // Every registered name, in order.
  std::vector<std::string> names() const {
    std::vector<std::string> all;
    for (const auto& [name, info] : byName_) all.push_back(name);
    return all;
  }

 private:
  // This map owns the entries. The transparent comparison lets find() search with a string_view
  // without building a string.
  std::map<std::string, std::unique_ptr<TypeInfoBase>, std::less<>> byName_;
  // Plain pointers into the entries owned by byName_; they stay good when the maps grow, as each
  // entry has its own allocation.
  std::map<std::type_index, TypeInfoBase*> byType_;
};

template <class T>
TypeInfo<T>& TypeRegistry::add(std::string name) {
  // The type decides, not the name: adding the same type under another name returns the first
  // entry with its first name.
  if (auto it = byType_.find(std::type_index(typeid(T))); it != byType_.end()) {
    return static_cast<TypeInfo<T>&>(*it->second);
  }
  auto info = std::make_unique<TypeInfo<T>>(name);
  TypeInfo<T>& ref = *info;
  // Entered before reflect runs, so the type can already be found while it describes itself.
  // Moving the owner on the next line does not move the object, so ref stays good.
  byType_[std::type_index(typeid(T))] = info.get();
  byName_[name] = std::move(info);
  // A type without reflect is registered all the same, with no fields and no operations.
  if constexpr (requires(TypeInfo<T> & t) { T::reflect(t); }) T::reflect(ref);
  return ref;
}

template <class T>
template <class Base>
TypeInfo<T>& TypeInfo<T>::inherits() {
  static_assert(std::is_base_of_v<Base, T>);
  const TypeInfoBase* base = TypeRegistry::instance().find<Base>();
  // The base's lists are copied at this moment, so it must be registered in full before; anything
  // added to it later does not reach T.
  if (!base) throw EngineError("register the base type before " + name_);
  // Base lambdas cast the same Component* to Base, which is valid for a T.
  for (const FieldInfo& f : base->fields()) fields_.push_back(f);
  // Appended behind what T has so far. Since findOperation returns the first match, an operation T
  // adds before calling inherits hides a base one of the same name.
  for (const OperationInfo& op : base->operations()) operations_.push_back(op);
  return *this;
}

// Value structs with a reflect function are written as JSON objects of their fields.
template <class S>
struct FieldTraits<S, std::enable_if_t<detail::IsReflectedStruct<S>::value>> {
  // Built once per struct type on first use and kept apart from TypeRegistry, so a value struct
  // needs no registration to be read as a field.
  static const TypeInfo<S>& info() {
    static const TypeInfo<S> info = [] {
      TypeInfo<S> t(typeid(S).name());
      S::reflect(t);
      return t;
    }();
    return info;
  }
  static const char* label() { return "object"; }
  static void decode(const nlohmann::json& j, S& value, LoadContext& ctx) {
    if (!j.is_object()) {
      ctx.error("expected an object, found " + describeJson(j));
      return;
    }
    // The context holds the path used in error messages. Reading x inside "offset" sets it to
    // "offset.x"; each key starts again from the saved prefix, and the prefix is put back at the
    // end for the caller.
    std::string field = ctx.field();
    for (auto it = j.begin(); it != j.end(); ++it) {
      // Goes by the keys in the JSON, so a field that is not mentioned keeps the value it had. An
      // unknown key is reported and the rest are still read.
      const FieldInfo* f = info().findField(it.key());
      ctx.setField(field + "." + it.key());
      if (!f)
        ctx.error("unknown field");
      else
        f->decode(it.value(), &value, ctx);
    }
    ctx.setField(field);
  }
  static void remap(S& value, const RemapTable& table) {
    // Passes the table down to each member; a nested reflected struct comes back here for its own
    // fields.
    for (const FieldInfo& f : info().fields()) f.remap(&value, table);
  }
};

}  // namespace curbside
