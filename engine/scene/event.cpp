// Scene-bound event calls: reading, checking against the target's operations, and calling.
#include "engine/scene/event.h"

#include "engine/scene/world.h"

namespace curbside {

// Turns calls written in a scene file into checked targets and operations, and runs them when an
// event fires. decodePersistentCalls reads each entry, then leaves a deferred step that finds the
// component on the referenced object and fills in target and operation. Until that succeeds, a
// call does nothing when invoked. A std::exception from an operation is logged here, so the
// event's remaining calls still run.
void invokePersistentCall(const PersistentCall& call, const OperationArgument& eventValue) {
  Component* target = call.target.get();
  if (!target || !call.operation) return;  // the target was destroyed: nothing to call
  try {
    call.operation->call(*target, call.passEventValue ? eventValue : call.argument);
  } catch (const std::exception& e) {
    World::logHookError(*target, call.operation->name.c_str(), e.what());
  }
}

namespace {

bool readArgument(const nlohmann::json& j, OperationArgument& out) {
  // Integers are tested before is_number(), which is true for them too: 3 is kept as an int, 3.0
  // as a float.
  if (j.is_boolean())
    out = j.get<bool>();
  else if (j.is_number_integer())
    out = j.get<int>();
  else if (j.is_number())
    out = j.get<float>();
  else if (j.is_string())
    out = j.get<std::string>();
  else
    return false;
  return true;
}

}  // namespace

void decodePersistentCalls(const nlohmann::json& j, std::vector<PersistentCall>& calls,
                           ArgumentKind eventValue, LoadContext& ctx) {
  calls.clear();
  if (!j.is_array()) {
    ctx.error("expected an array of calls, found " + describeJson(j));
    return;
  }
  // Sized once, up front: the deferred steps below keep pointers to these elements, so the vector
  // must not grow or shrink until they have run. A rejected entry keeps its place as an empty
  // call.
  calls.resize(j.size());
  std::string field = ctx.field();
  for (std::size_t i = 0; i < j.size(); ++i) {
    ctx.setField(field + "[" + std::to_string(i) + "]");
    const nlohmann::json& entry = j[i];
    if (!entry.is_object() || !entry.contains("target") || !entry["target"].is_string() ||
        !entry.contains("operation") || !entry["operation"].is_string()) {
      ctx.error("expected {\"target\": \"path:Type\", \"operation\": \"name\"}, found " +
                describeJson(entry));
      continue;
    }
    for (auto it = entry.begin(); it != entry.end(); ++it) {
      if (it.key() != "target" && it.key() != "operation" && it.key() != "argument")
        ctx.error("unknown key \"" + it.key() + "\" in a call");
    }
    PersistentCall* call = &calls[i];
    bool hasArgument = entry.contains("argument");
    if (hasArgument && !readArgument(entry["argument"], call->argument)) {
      ctx.error("an argument is an int, float, bool or string, found " +
                describeJson(entry["argument"]));
      continue;
    }
    std::string operation = entry["operation"].get<std::string>();
    std::string path, typeName;
    splitReference(entry["target"].get<std::string>(), path, typeName);
    ctx.deferReference(path, [=](GameObject& found) -> std::optional<std::string> {
      for (auto& c : found.components()) {
        if (!typeName.empty() && c->typeName() != typeName) continue;
        const TypeInfoBase* type = c->typeInfo();
        const OperationInfo* op = type ? type->findOperation(operation) : nullptr;
        // With no type given, the first component that has the operation is taken; if its argument
        // does not fit, later components are not tried.
        if (!op) continue;
        ArgumentKind given = kindOf(call->argument);
        // An int written in the file fits a float operation.
        if (given == ArgumentKind::integer && op->argument == ArgumentKind::floating) {
          call->argument = static_cast<float>(std::get<int>(call->argument));
          given = ArgumentKind::floating;
        }
        // A float event bound to a float operation without an argument passes its own value on.
        // With a written argument of the right kind, that fixed value is used instead.
        if (!hasArgument && op->argument != ArgumentKind::none && op->argument == eventValue) {
          call->passEventValue = true;
        } else if (given != op->argument) {
          return "operation \"" + operation + "\" of " + c->typeName() + " takes " +
                 toString(op->argument) + ", the call gives " + toString(given);
        }
        call->target.reset(c.get());
        call->operation = op;
        return std::nullopt;
      }
      return "unknown operation \"" + operation + "\" on " +
             (typeName.empty() ? "any component of \"" + found.path() + "\""
                               : typeName + " at \"" + found.path() + "\"");
    });
  }
  // The loop renamed the field to forms such as name[2], so the caller's name is put back for
  // later errors.
  ctx.setField(field);
}

void remapPersistentCalls(std::vector<PersistentCall>& calls, const RemapTable& table) {
  // Only the target is remapped; the operation and argument are kept as they were.
  for (PersistentCall& call : calls) FieldTraits<Ref<Component>>::remap(call.target, table);
}

}  // namespace curbside
