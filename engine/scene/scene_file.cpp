// Reading scene files into detached trees, checking every type, field, value and reference.
#include "engine/scene/scene_file.h"

#include <fstream>
#include <sstream>

#include "engine/core/bounded_json.h"
#include "engine/core/log.h"
#include "engine/scene/type_registry.h"
#include "engine/scene/world.h"

namespace curbside {
namespace {

// Turns the JSON of a scene file into a detached object tree, recording errors and carrying on
// where it can, so one pass reports many problems. parse() reads and checks the document and seeds
// stack_ with the root nodes; buildSome() pops nodes and passes them to buildObject, which pushes
// their children; finish() drains the stack, resolves references through lookupPath and discards
// the tree if the load failed. Frames on stack_ point into document_, so the document must stay
// unchanged while nodes are waiting there.
constexpr const char* kObjectKeys[] = {"name",     "tag",   "active",     "layer",    "position",
                                       "rotation", "scale", "components", "children", "prefab"};

// The match is exact, case included, so "Tag" is reported as unknown. "components" is in the list,
// so buildPrefabInstance has to reject it before asking here.
bool isObjectKey(const std::string& key) {
  for (const char* k : kObjectKeys)
    if (key == k) return true;
  return false;
}

}  // namespace

// Members initialise in declaration order: label_ reads file_ and context_ reads label_, so the
// header must keep declaring them in that order. label_ uses file_ because the parameter has
// already been moved from.
SceneBuilder::SceneBuilder(std::filesystem::path file, AssetLibrary* assets, PrefabLookup prefabs)
    : file_(std::move(file)),
      label_(file_.string()),
      assets_(assets),
      prefabs_(std::move(prefabs)),
      context_(label_, assets) {}

SceneBuilder SceneBuilder::fromText(std::string text, std::string label, AssetLibrary* assets,
                                    PrefabLookup prefabs) {
  SceneBuilder builder(label, assets, std::move(prefabs));
  builder.text_ = std::move(text);
  // A separate flag rather than a test for empty text, so that empty input reaches the parser
  // instead of making parse() open the label as a file.
  builder.haveText_ = true;
  return builder;
}

bool SceneBuilder::parse() {
  if (!haveText_) {
    std::ifstream in(file_, std::ios::binary);
    if (!in) {
      context_.error("cannot read the file");
      return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text_ = buffer.str();
  }
  // The depth is checked before anything is built: the readers below walk the tree once per
  // level, so a file nested 100,000 deep would otherwise exhaust the stack.
  JsonParseResult parsed = parseBoundedJson(text_, kMaxSceneFileDepth);
  // The parsed document no longer needs the source text, so its memory is released here rather
  // than held through a build that may last many frames.
  text_.clear();
  text_.shrink_to_fit();
  if (!parsed.ok()) {
    context_.error(parsed.error);
    return false;
  }
  document_ = std::move(parsed.value);
  if (!document_.is_object() || !document_.contains("objects") ||
      !document_["objects"].is_array()) {
    context_.error("expected {\"objects\": [...]} at the top");
    return false;
  }
  // An unknown top-level key is recorded but does not stop parsing; the rest of the file is still
  // checked, and the load is turned down in finish().
  for (auto it = document_.begin(); it != document_.end(); ++it) {
    if (it.key() != "objects") context_.error("unknown top-level key \"" + it.key() + "\"");
  }
  const nlohmann::json& objects = document_["objects"];
  totalObjects_ = countObjects(objects);
  // Pushed last to first because buildSome takes from the back, so the first root in the file is
  // built first.
  for (auto it = objects.rbegin(); it != objects.rend(); ++it)
    stack_.push_back({&*it, nullptr, {}});
  parsed_ = true;
  return true;
}

// Counts every array entry, even one that is not an object, because buildObject also counts an
// entry before checking it. The objects inside a prefab are not counted; the whole instance is one
// entry plus the children listed in its node.
std::size_t SceneBuilder::countObjects(const nlohmann::json& objects) const {
  std::size_t count = 0;
  for (const auto& node : objects) {
    ++count;
    if (node.is_object()) {
      auto children = node.find("children");
      if (children != node.end() && children->is_array()) count += countObjects(*children);
    }
  }
  return count;
}

float SceneBuilder::progress() const {
  if (!parsed_) return 0.0f;
  // With 100 objects parseWork is 26, so progress is 26/126, about 0.21, right after parsing and
  // 76/126, about 0.60, after 50 objects. The added 1 keeps the divisor above zero for a scene
  // with no objects.
  double parseWork = 0.25 * static_cast<double>(totalObjects_) + 1.0;
  double done = parseWork + static_cast<double>(builtObjects_);
  return static_cast<float>(done / (parseWork + static_cast<double>(totalObjects_)));
}

bool SceneBuilder::buildSome(std::size_t maxObjects) {
  for (std::size_t n = 0; n < maxObjects && !stack_.empty(); ++n) {
    // The frame is moved out before the pop because buildObject pushes children onto the same
    // vector, which may reallocate while the node is being built.
    Frame frame = std::move(stack_.back());
    stack_.pop_back();
    buildObject(*frame.node, frame.parent, frame.parentPath);
  }
  return stack_.empty();
}

// Each value starts from what the object already has and is overwritten only if its key is
// present. A plain object therefore keeps its defaults, and a prefab instance keeps the prefab's
// own tag, layer, active state and transform where the node is silent.
void SceneBuilder::applyObjectHeader(const nlohmann::json& node, GameObject& object) {
  auto read = [&](const char* key, auto& value) {
    auto it = node.find(key);
    if (it == node.end()) return;
    context_.setField(key);
    // The decoder is picked from the variable's type, which is why tag, active and the transform
    // parts pass through plain local variables before being stored.
    FieldTraits<std::decay_t<decltype(value)>>::decode(*it, value, context_);
  };
  std::string tag = object.tag;
  read("tag", tag);
  object.tag = tag;
  read("layer", object.layer);
  bool active = object.activeSelf();
  read("active", active);
  object.setActive(active);
  Transform& t = object.transform();
  Vector3 position = t.localPosition(), scale = t.localScale();
  Quaternion rotation = t.localRotation();
  read("position", position);
  read("rotation", rotation);
  read("scale", scale);
  t.setLocalPosition(position);
  t.setLocalRotation(rotation);
  t.setLocalScale(scale);
  // Clears the field so that later errors about this object are not attributed to "scale" or
  // another header key.
  context_.setField({});
}

void SceneBuilder::buildObject(const nlohmann::json& node, GameObject* parent,
                               const std::string& parentPath) {
  ++builtObjects_;
  if (!node.is_object()) {
    // A node that is not an object has no name, so the error is located at its parent.
    context_.setLocation(parentPath, {});
    context_.error("expected an object, found " + describeJson(node));
    return;
  }
  if (node.contains("prefab")) {
    buildPrefabInstance(node, parent, parentPath);
    return;
  }
  std::string name = "GameObject";
  auto nameIt = node.find("name");
  if (nameIt != node.end()) {
    // A name of the wrong type is an error, but building goes on under the default name so that
    // problems further down are reported too.
    if (nameIt->is_string())
      name = nameIt->get<std::string>();
    else {
      context_.setLocation(parentPath, "name");
      context_.error("expected a string, found " + describeJson(*nameIt));
    }
  }
  // A root named "Canvas" has the path "Canvas"; its child "Pause" gets "Canvas/Pause". lookupPath
  // joins names the same way, so error locations and reference paths agree.
  std::string path = parentPath.empty() ? name : parentPath + "/" + name;
  GameObject& object = tree_.add(name, parent);
  context_.setLocation(path, {});
  for (auto it = node.begin(); it != node.end(); ++it) {
    if (!isObjectKey(it.key())) context_.error("unknown key \"" + it.key() + "\"");
  }
  applyObjectHeader(node, object);
  if (auto components = node.find("components"); components != node.end()) {
    if (!components->is_array()) {
      context_.setField("components");
      context_.error("expected an array, found " + describeJson(*components));
    } else {
      for (const auto& c : *components) {
        // buildComponent can return early with a field still set, so the location is reset before
        // each component.
        context_.setLocation(path, {});
        buildComponent(c, object);
      }
    }
  }
  if (auto children = node.find("children"); children != node.end()) {
    if (!children->is_array()) {
      context_.setLocation(path, "children");
      context_.error("expected an array, found " + describeJson(*children));
    } else {
      // Reversed for the same reason as the roots: the first child is popped next, and its whole
      // subtree is built before its sibling, which keeps file order.
      for (auto it = children->rbegin(); it != children->rend(); ++it)
        stack_.push_back({&*it, &object, path});
    }
  }
}

// A missing or unknown type skips the whole component, since there is nothing to decode into. A
// bad field is only recorded and the remaining fields are still checked.
void SceneBuilder::buildComponent(const nlohmann::json& node, GameObject& object) {
  if (!node.is_object() || !node.contains("type") || !node["type"].is_string()) {
    context_.setField("components");
    context_.error("expected {\"type\": \"Name\", ...}, found " + describeJson(node));
    return;
  }
  std::string typeName = node["type"].get<std::string>();
  const TypeInfoBase* type = TypeRegistry::instance().find(typeName);
  if (!type || !type->isComponent()) {
    context_.setField("type");
    context_.error("unknown component type \"" + typeName + "\"");
    return;
  }
  std::unique_ptr<Component> component = type->create();
  for (auto it = node.begin(); it != node.end(); ++it) {
    const std::string& key = it.key();
    if (key == "type") continue;
    context_.setField(typeName + "." + key);
    if (key == "enabled") {
      // The value is decoded even when the component is not a Behaviour, so a wrongly typed value
      // is reported as well as the unsupported key.
      auto* behaviour = dynamic_cast<Behaviour*>(component.get());
      bool enabled = true;
      FieldTraits<bool>::decode(it.value(), enabled, context_);
      if (behaviour)
        behaviour->setEnabled(enabled);
      else
        context_.error(typeName + " cannot be switched off");
      continue;
    }
    const FieldInfo* field = type->findField(key);
    if (!field) {
      context_.error("unknown field");
      continue;
    }
    field->decode(it.value(), component.get(), context_);
  }
  context_.setField({});
  object.addComponent(std::move(component));
}

void SceneBuilder::buildPrefabInstance(const nlohmann::json& node, GameObject* parent,
                                       const std::string& parentPath) {
  context_.setLocation(parentPath, "prefab");
  const nlohmann::json& prefabName = node["prefab"];
  if (!prefabName.is_string()) {
    context_.error("expected a prefab name, found " + describeJson(prefabName));
    return;
  }
  std::string why;
  // Without a lookup function every prefab name is unknown; that is reported as an error like any
  // other missing prefab.
  const GameObject* prefab = prefabs_ ? prefabs_(prefabName.get<std::string>(), why) : nullptr;
  if (!prefab) {
    context_.error("unknown prefab \"" + prefabName.get<std::string>() + "\"" +
                   (why.empty() ? "" : ": " + why));
    return;
  }
  DetachedTree copy = World::copyDetached(*prefab);
  GameObject& root = *copy.roots.front();
  // The new name is applied before the path is formed, so errors and child paths use the
  // instance's name and not the prefab's.
  if (auto nameIt = node.find("name"); nameIt != node.end()) {
    FieldTraits<std::string>::decode(*nameIt, root.name, context_);
  }
  std::string path = parentPath.empty() ? root.name : parentPath + "/" + root.name;
  context_.setLocation(path, {});
  for (auto it = node.begin(); it != node.end(); ++it) {
    const std::string& key = it.key();
    if (key == "components")
      context_.error("a prefab instance cannot add components");
    else if (!isObjectKey(key))
      context_.error("unknown key \"" + key + "\"");
  }
  applyObjectHeader(node, root);
  if (parent)
    linkDetached(root, *parent);
  else
    tree_.roots.push_back(&root);
  // linkDetached or the roots list only places the copy in the tree; this loop hands over
  // ownership of its objects, which would otherwise end with the local copy.
  for (auto& owned : copy.objects) tree_.objects.push_back(std::move(owned));
  if (auto children = node.find("children"); children != node.end() && children->is_array()) {
    for (auto it = children->rbegin(); it != children->rend(); ++it)
      stack_.push_back({&*it, &root, path});
  }
}

// Returns null for an unknown path, leaving why untouched, and for an ambiguous one, with why
// filled in. One leading slash is optional: "/Canvas/Pause" finds "Canvas/Pause".
GameObject* SceneBuilder::lookupPath(const std::string& rawPath, std::string& why) {
  // The index is built once, on the first lookup, from the linked tree, so objects inside prefab
  // copies can be found too. Objects added or renamed afterwards would not be seen, so lookups
  // must wait until building is complete.
  if (!pathIndexBuilt_) {
    pathIndexBuilt_ = true;
    std::function<void(GameObject&, const std::string&)> index = [&](GameObject& o,
                                                                     const std::string& prefix) {
      std::string path = prefix.empty() ? o.name : prefix + "/" + o.name;
      auto [it, inserted] = pathIndex_.emplace(path, &o);
      if (!inserted) it->second = nullptr;  // two objects share the path: ambiguous
      for (Transform* child : o.transform().children()) index(child->gameObject(), path);
    };
    for (GameObject* root : tree_.roots) index(*root, {});
  }
  std::string path = rawPath;
  if (!path.empty() && path.front() == '/') path.erase(0, 1);
  auto it = pathIndex_.find(path);
  if (it == pathIndex_.end()) return nullptr;
  if (!it->second) why = "more than one object has this path";
  return it->second;
}

// References are resolved only after the remaining nodes are built, because one may name an object
// that comes later in the file. On failure the partial tree is dropped, leaving take() nothing but
// an empty one.
bool SceneBuilder::finish() {
  if (!parsed_) return false;
  buildSome(SIZE_MAX);
  context_.resolveReferences(
      [this](const std::string& path, std::string& why) { return lookupPath(path, why); });
  if (context_.failed()) {
    tree_ = {};
    return false;
  }
  return true;
}

bool SceneBuilder::buildAll() {
  return parse() && finish();
}

void logLoadErrors(const SceneBuilder& builder) {
  const auto& errors = builder.errors();
  constexpr std::size_t kShown = 20;
  // With 23 errors this logs the first 20, then "... and 3 more", then a summary that gives the
  // full count of 23.
  for (std::size_t i = 0; i < errors.size() && i < kShown; ++i) Log::error(errors[i]);
  if (errors.size() > kShown)
    Log::error("... and " + std::to_string(errors.size() - kShown) + " more");
  Log::error("scene file " + builder.label() + " not loaded: " + std::to_string(errors.size()) +
             (errors.size() == 1 ? " error" : " errors"));
}

}  // namespace curbside
