// The registry of component and value types, and type-driven copying.
#include "engine/scene/type_registry.h"

namespace curbside {

const char* toString(ArgumentKind kind) {
  switch (kind) {
    case ArgumentKind::none:
      return "no argument";
    case ArgumentKind::integer:
      return "an int";
    case ArgumentKind::floating:
      return "a float";
    case ArgumentKind::boolean:
      return "a bool";
    case ArgumentKind::text:
      return "a string";
  }
  // Reached only by a value outside the enum. The switch has no default, so compilers can warn
  // when a new kind is left out.
  return "?";
}

// The numbers are the positions of the alternatives in OperationArgument, so reordering that
// variant means changing this switch. Position 0, the empty argument, falls to the default.
ArgumentKind kindOf(const OperationArgument& argument) {
  switch (argument.index()) {
    case 1:
      return ArgumentKind::integer;
    case 2:
      return ArgumentKind::floating;
    case 3:
      return ArgumentKind::boolean;
    case 4:
      return ArgumentKind::text;
    default:
      return ArgumentKind::none;
  }
}

const FieldInfo* TypeInfoBase::findField(std::string_view name) const {
  for (const FieldInfo& f : fields_)
    if (f.name == name) return &f;
  return nullptr;
}

const OperationInfo* TypeInfoBase::findOperation(std::string_view name) const {
  for (const OperationInfo& op : operations_)
    if (op.name == name) return &op;
  return nullptr;
}

std::unique_ptr<Component> TypeInfoBase::create() const {
  // The factory is empty for value structs and for components that are abstract or have no default
  // constructor.
  if (!create_) throw EngineError("type " + name_ + " cannot be created from a scene file");
  std::unique_ptr<Component> c = create_();
  // Ties the instance to this entry; a component built without create() does not get the pointer
  // here.
  c->type_ = this;
  return c;
}

// The original must be of the type described here, as the copy functions cast without a check.
// Fields are plainly assigned; remap() is a separate step for the caller.
std::unique_ptr<Component> TypeInfoBase::clone(const Component& original) const {
  std::unique_ptr<Component> copy = create();
  for (const FieldInfo& f : fields_) f.copy(&original, copy.get());
  // The enabled state is not among the registered fields and can be set only on a Behaviour, so it
  // is carried over by hand.
  if (auto* behaviour = dynamic_cast<Behaviour*>(copy.get())) {
    behaviour->setEnabled(original.isEnabled());
  }
  return copy;
}

void TypeInfoBase::remap(Component& copy, const RemapTable& table) const {
  for (const FieldInfo& f : fields_) f.remap(&copy, table);
}

TypeRegistry& TypeRegistry::instance() {
  // Built on the first call, so it is ready however early the first registration comes.
  static TypeRegistry registry;
  return registry;
}

const TypeInfoBase* TypeRegistry::find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfoBase* TypeRegistry::find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

}  // namespace curbside
