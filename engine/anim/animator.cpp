// Clip descriptions read and checked, and the Animator's playback: time, events and sampling.
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/render/assets_install.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"

namespace curbside {
namespace {

// Reads JSON clip descriptions into curves and events, giving up on a clip at its first bad entry
// with an error that says where it is, and plays them on a game object. play picks a clip and
// binds its curves to transforms and renderers; each update then moves the time on, fires the
// events it crossed and samples the curves. An event's receiver may call play or stop, so both
// raise generation_, and a step that sees it change abandons the rest of its work.
constexpr std::size_t kMaxClipFileBytes = 4 * 1024 * 1024;
// A tiny looping clip under a long frame would otherwise wrap thousands of times in one update.
constexpr int kMaxWrapsPerUpdate = 16;

struct PropertyName {
  AnimatedProperty property;
  const char* text;
};
// Read both ways: these are the spellings a clip file must use, and the names shown in binding
// warnings.
constexpr PropertyName kPropertyNames[] = {
    {AnimatedProperty::positionX, "localPosition.x"},
    {AnimatedProperty::positionY, "localPosition.y"},
    {AnimatedProperty::positionZ, "localPosition.z"},
    {AnimatedProperty::eulerX, "localEulerAngles.x"},
    {AnimatedProperty::eulerY, "localEulerAngles.y"},
    {AnimatedProperty::eulerZ, "localEulerAngles.z"},
    {AnimatedProperty::scaleX, "localScale.x"},
    {AnimatedProperty::scaleY, "localScale.y"},
    {AnimatedProperty::scaleZ, "localScale.z"},
    {AnimatedProperty::colorR, "material.color.r"},
    {AnimatedProperty::colorG, "material.color.g"},
    {AnimatedProperty::colorB, "material.color.b"},
    {AnimatedProperty::colorA, "material.color.a"},
};

bool isColor(AnimatedProperty p) {
  return p >= AnimatedProperty::colorR;
}

bool finiteNumber(const nlohmann::json& j) {
  return j.is_number() && std::isfinite(j.get<double>());
}

// Tangents for keys given without them.
void fillTangents(std::vector<Keyframe>& keys, const std::vector<bool>& given,
                  const std::string& interpolation) {
  const float infinity = std::numeric_limits<float>::infinity();
  auto slope = [&](std::size_t a, std::size_t b) {
    return (keys[b].value - keys[a].value) / (keys[b].time - keys[a].time);
  };
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // Tangents written in the file stand whatever the interpolation; only keys given as [time,
    // value] are filled.
    if (given[i]) continue;
    Keyframe& k = keys[i];
    bool first = i == 0, last = i + 1 == keys.size();
    if (interpolation == "constant") {
      k.inTangent = k.outTangent = infinity;
    } else if (keys.size() < 2) {
      // A lone key has no neighbour to take a slope from, so this test must come before the
      // branches that call slope.
      k.inTangent = k.outTangent = 0;
    } else if (interpolation == "smooth") {
      // An inner key takes the mean of the slopes on its two sides, and the end keys are flat. For
      // keys (0, 0), (1, 2), (3, 2) the slopes are 2 and 0, so the middle key gets 1.
      k.inTangent = k.outTangent =
          (first || last) ? 0.0f : 0.5f * (slope(i - 1, i) + slope(i, i + 1));
    } else {
      // Each side takes the slope of its own segment, which makes the segments straight: the
      // middle key of (0, 0), (1, 2), (3, 2) comes in at 2 and leaves at 0. An end key uses its
      // only segment for both sides.
      k.inTangent = first ? slope(i, i + 1) : slope(i - 1, i);
      k.outTangent = last ? slope(i - 1, i) : slope(i, i + 1);
    }
  }
}

// Fills out as it reads, so after a false return the binding may be half set and must be
// discarded, as fromJson does by dropping the whole clip.
bool readCurve(const nlohmann::json& j, const std::string& at, AnimationBinding& out,
               std::string& error) {
  auto fail = [&](const std::string& where, const std::string& what) {
    error = at + where + ": " + what;
    return false;
  };
  if (!j.is_object()) return fail("", "expected an object with \"property\" and \"keys\"");
  // Kept until the settings and keys are all read, because a key's tangents depend on the keys on
  // both sides of it.
  std::string interpolation = "linear";
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    const nlohmann::json& v = it.value();
    if (key == "path") {
      if (!v.is_string()) return fail(".path", "expected a string, found " + describeJson(v));
      out.path = v.get<std::string>();
      // An empty path means the Animator's own object. Otherwise the path is relative, so a
      // leading, trailing or doubled slash, which would mean an empty child name, is refused.
      if (!out.path.empty() && (out.path.front() == '/' || out.path.back() == '/' ||
                                out.path.find("//") != std::string::npos))
        return fail(".path", "\"" + out.path + "\" is not a path of child names");
    } else if (key == "property") {
      auto property = v.is_string() ? parseAnimatedProperty(v.get<std::string>()) : std::nullopt;
      if (!property)
        return fail(".property",
                    "expected localPosition.x|y|z, localEulerAngles.x|y|z, "
                    "localScale.x|y|z or material.color.r|g|b|a, found " +
                        describeJson(v));
      out.property = *property;
    } else if (key == "interpolation") {
      if (v != "linear" && v != "smooth" && v != "constant")
        return fail(".interpolation", "expected \"linear\", \"smooth\" or \"constant\"");
      interpolation = v.get<std::string>();
    } else if (key != "keys") {
      return fail("." + key, "unknown setting");
    }
  }
  if (!j.contains("property")) return fail("", "a curve needs a \"property\"");
  const nlohmann::json* keys = j.contains("keys") ? &j["keys"] : nullptr;
  if (!keys || !keys->is_array() || keys->empty())
    return fail(".keys", "expected an array of at least one [time, value]");
  std::vector<Keyframe> frames;
  std::vector<bool> given;
  for (std::size_t i = 0; i < keys->size(); ++i) {
    const nlohmann::json& k = (*keys)[i];
    std::string where = ".keys[" + std::to_string(i) + "]";
    if (!k.is_array() || (k.size() != 2 && k.size() != 4) ||
        !std::all_of(k.begin(), k.end(), finiteNumber))
      return fail(where,
                  "expected [time, value] or [time, value, inTangent, outTangent] of "
                  "finite numbers, found " +
                      describeJson(k));
    Keyframe frame{k[0].get<float>(), k[1].get<float>(), 0, 0};
    if (k.size() == 4) frame.inTangent = k[2].get<float>(), frame.outTangent = k[3].get<float>();
    if (frame.time < 0) return fail(where, "a key time cannot be negative");
    // Compared as floats, so two times that differ in the file but round to the same float are
    // refused as well. Strictly rising times keep slope from dividing by zero and ensure that
    // AnimationCurve drops none of the keys.
    if (!frames.empty() && frame.time <= frames.back().time)
      return fail(where, "key times must increase");
    frames.push_back(frame);
    given.push_back(k.size() == 4);
  }
  fillTangents(frames, given, interpolation);
  out.curve = AnimationCurve(std::move(frames));
  return true;
}

bool readEvent(const nlohmann::json& j, const std::string& at, AnimationEvent& out,
               std::string& error) {
  auto fail = [&](const std::string& where, const std::string& what) {
    error = at + where + ": " + what;
    return false;
  };
  if (!j.is_object() || !j.contains("time") || !j.contains("operation"))
    return fail("", "expected an object with \"time\" and \"operation\"");
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    const nlohmann::json& v = it.value();
    if (key == "time") {
      if (!finiteNumber(v) || v.get<double>() < 0)
        return fail(".time", "expected a time of 0 or more, found " + describeJson(v));
      out.time = v.get<float>();
    } else if (key == "operation") {
      if (!v.is_string() || v.get<std::string>().empty())
        return fail(".operation", "expected an operation name, found " + describeJson(v));
      out.operation = v.get<std::string>();
    } else if (key == "argument") {
      // The way a number is written decides its kind: 1 is kept as an int and 1.0 as a float. An
      // integer such as 3000000000 fits no branch and is refused rather than turned into a float.
      if (v.is_number_integer() && v.get<long long>() >= INT32_MIN &&
          v.get<long long>() <= INT32_MAX)
        out.argument = v.get<int>();
      else if (v.is_number_float() && std::isfinite(v.get<double>()))
        out.argument = v.get<float>();
      else if (v.is_boolean())
        out.argument = v.get<bool>();
      else if (v.is_string())
        out.argument = v.get<std::string>();
      else
        return fail(".argument",
                    "expected a 32-bit int, number, bool or string, found " + describeJson(v));
    } else {
      return fail("." + key, "unknown setting");
    }
  }
  return true;
}

// Sets the value a property drives; Euler angles collect in the target's own copy.
void setChannel(AnimatedProperty property, Transform& t, Vector3& euler, MeshRenderer* renderer,
                float value) {
  auto axis = [](Vector3& v, int i) -> float& { return i == 0 ? v.x : i == 1 ? v.y : v.z; };
  static_assert(static_cast<int>(AnimatedProperty::colorR) == 9, "channels are grouped by three");
  // The property's number selects both the group and the axis: 7 falls in the scale group and 7 -
  // 6 = 1 is its y, while 9 is the red channel. Reordering the enum would send values to the wrong
  // place.
  const int i = static_cast<int>(property);
  if (i < 3) {
    Vector3 position = t.localPosition();
    axis(position, i) = value;
    t.setLocalPosition(position);
  } else if (i < 6) {
    // Only the copy changes here; the transform is untouched until sample writes the angles after
    // the last curve has run.
    axis(euler, i - 3) = value;
  } else if (i < 9) {
    Vector3 scale = t.localScale();
    axis(scale, i - 6) = value;
    t.setLocalScale(scale);
  } else if (renderer) {
    Color& c = renderer->material().color;
    float* channels[] = {&c.r, &c.g, &c.b, &c.a};
    *channels[i - 9] = value;
  }
}

// Whether an event's argument fits an operation, converted where an int stands for a float.
std::optional<OperationArgument> fitArgument(const OperationArgument& given, ArgumentKind wanted) {
  // An operation without an argument accepts any event, and whatever the event gives is dropped.
  if (wanted == ArgumentKind::none) return OperationArgument{};
  if (kindOf(given) == wanted) return given;
  // Widening goes one way: an event's 3 can feed a float operation as 3.0, but 3.0 does not fit an
  // int operation and counts as a mismatch.
  if (wanted == ArgumentKind::floating && kindOf(given) == ArgumentKind::integer)
    return OperationArgument{static_cast<float>(std::get<int>(given))};
  return std::nullopt;
}

}  // namespace

std::optional<AnimatedProperty> parseAnimatedProperty(std::string_view text) {
  for (const PropertyName& p : kPropertyNames)
    if (text == p.text) return p.property;
  return std::nullopt;
}

const char* toString(AnimatedProperty property) {
  for (const PropertyName& p : kPropertyNames)
    if (p.property == property) return p.text;
  return "?";
}

void AnimationClip::addEvent(AnimationEvent event) {
  // Inserting after events of equal time keeps them in the order they were added, which is also
  // the order fireEvents fires them in.
  auto at = std::upper_bound(events.begin(), events.end(), event.time,
                             [](float t, const AnimationEvent& e) { return t < e.time; });
  events.insert(at, std::move(event));
}

std::shared_ptr<AnimationClip> AnimationClip::fromJson(const nlohmann::json& doc,
                                                       const std::string& file,
                                                       std::string& error) {
  if (!doc.is_object()) {
    error = file + ": expected an object with \"curves\" and \"events\"";
    return nullptr;
  }
  auto clip = std::make_shared<AnimationClip>();
  std::optional<float> length;
  float lastTime = 0;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const std::string& key = it.key();
    const nlohmann::json& v = it.value();
    const std::string at = file + ": " + key;
    if (key == "length") {
      if (!finiteNumber(v) || v.get<double>() <= 0) {
        error = at + ": expected a length above 0 seconds, found " + describeJson(v);
        return nullptr;
      }
      length = v.get<float>();
    } else if (key == "loop") {
      if (!v.is_boolean()) {
        error = at + ": expected true or false, found " + describeJson(v);
        return nullptr;
      }
      clip->loop = v.get<bool>();
    } else if (key == "curves" || key == "events") {
      if (!v.is_array()) {
        error = at + ": expected an array, found " + describeJson(v);
        return nullptr;
      }
      for (std::size_t i = 0; i < v.size(); ++i) {
        std::string item = at + "[" + std::to_string(i) + "]";
        if (key == "curves") {
          AnimationBinding binding;
          if (!readCurve(v[i], item, binding, error)) return nullptr;
          // readCurve has refused empty key lists and times that do not rise, so back() exists and
          // is the curve's latest key.
          lastTime = std::max(lastTime, binding.curve.keys().back().time);
          clip->curves.push_back(std::move(binding));
        } else {
          AnimationEvent event;
          if (!readEvent(v[i], item, event, error)) return nullptr;
          lastTime = std::max(lastTime, event.time);
          clip->addEvent(std::move(event));
        }
      }
    } else {
      error = at + ": unknown setting";
      return nullptr;
    }
  }
  // Without a given length the clip ends at its latest key or event: keys up to 1.5 and an event
  // at 2 make it 2 seconds long.
  clip->length = length.value_or(lastTime);
  // advance relies on a length above 0: taking off a zero length would never shorten the time, and
  // the fmod after it would yield NaN.
  if (clip->length <= 0) {
    error = file + ": the clip has no length (give \"length\", or keys or events after 0)";
    return nullptr;
  }
  // Playback never goes beyond the length, so an event out there could not fire. One exactly at
  // the length is allowed and does fire.
  if (length && lastTime > *length) {
    error = file + ": a key or event at " + std::to_string(lastTime) +
            " s lies past the clip's length of " + std::to_string(*length) + " s";
    return nullptr;
  }
  return clip;
}

int Animator::stringToHash(std::string_view name) {
  // FNV-1a: stable across runs and platforms, so ids can be kept in tables.
  std::uint32_t hash = 2166136261u;
  for (char c : name) {
    // Plain char may be signed; without the cast, bytes from 128 up would be sign-extended on some
    // platforms and give other ids there.
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return static_cast<int>(hash);
}

float Animator::getFloat(int id) const {
  // A parameter that was never set reads as 0, with no warning.
  auto it = floats_.find(id);
  return it == floats_.end() ? 0.0f : it->second;
}

bool Animator::getBool(int id) const {
  auto it = bools_.find(id);
  return it != bools_.end() && it->second;
}

// Restarts from 0 even when the clip is already playing. The first clip with the name wins; an
// unknown name only logs a warning and leaves the current playback running.
void Animator::play(const std::string& clipName) {
  for (const Ref<AnimationClip>& clip : clips) {
    if (clip && clip->name == clipName) {
      clip_ = clip;
      time_ = 0;
      playing_ = true;
      // Events at the very start of the range are normally skipped as already fired; this flag
      // lets those at time 0 fire on the first step.
      passStart_ = true;
      // Tells an advance that is still firing events that its clip was replaced, so that it does
      // not overwrite the fresh time_ with its own.
      ++generation_;
      bind();
      return;
    }
  }
  Log::warning("Animator on " + where() + " has no clip \"" + clipName + "\"");
}

// Leaves the clip, the time and the animated objects as they are, so the pose of the last sample
// stays.
void Animator::stop() {
  playing_ = false;
  ++generation_;
}

void Animator::onEnable() {
  if (!playAutomatically) return;
  std::string name = defaultClip;
  // Without a default the first clip in the list is used. It is still looked up by name, so a
  // first clip with an empty name does not start.
  if (name.empty() && !clips.empty() && clips.front()) name = clips.front()->name;
  if (!name.empty()) play(name);
}

void Animator::onDisable() {
  stop();
}

void Animator::update() {
  if (!playing_) return;
  if (!clip_) {
    playing_ = false;
    return;
  }
  // A negative speed counts as 0, so time never runs backwards. At 0 the clip holds its place but
  // is still sampled on every update.
  advance(static_cast<double>(GameClock::deltaTime()) * std::max(speed, 0.0f));
}

// Moves the time on, splitting a step over a loop's end into passes. For a loop of length 1 at
// time 0.9, a step of 1.3 gives 2.2: it fires the events after 0.9 up to 1, then a whole pass from
// 0 to 1, then those from 0 to 0.2, and rests at 0.2.
void Animator::advance(double seconds) {
  // Holds on to the clip this step began with, since a receiver that calls play replaces clip_.
  Ref<AnimationClip> clip = clip_;
  const double length = clip->length;
  double from = time_, to = time_ + seconds;
  if (clip->loop) {
    int wraps = 0;
    // Landing exactly on the end already wraps, so events at the end and at 0 both fire in this
    // update and the pose shown is that of time 0.
    while (to >= length && wraps < kMaxWrapsPerUpdate) {
      if (!fireEvents(from, length, passStart_)) return;
      passStart_ = true;
      from = 0;
      to -= length;
      ++wraps;
    }
    // Passes beyond the wrap limit are skipped without firing their events. With length 0.25 and a
    // time of 5.1, sixteen passes take off 4, and the remaining 1.1 becomes 0.1.
    if (to >= length) to = std::fmod(to, length);
  } else {
    to = std::min(to, length);
  }
  // On false a receiver has called play or stop; writing time_ or sampling now would disturb the
  // state that call left.
  if (!fireEvents(from, to, passStart_)) return;
  passStart_ = false;
  // Must come before sample, which reads the time from here.
  time_ = to;
  sample();
  // Ends only after sampling, so a clip that does not loop rests in its final pose.
  if (!clip->loop && to >= length) playing_ = false;
}

// Fires events after from up to and including to, so one lying on the border of two steps fires
// once: an event at 0.5 belongs to the step from 0.4 to 0.5 and not to the next. includeFrom adds
// the start itself. False means playback was changed by a receiver and the caller must stop.
bool Animator::fireEvents(double from, double to, bool includeFrom) {
  Ref<AnimationClip> clip = clip_;
  std::uint64_t generation = generation_;
  for (std::size_t i = 0; i < clip->events.size(); ++i) {
    double t = clip->events[i].time;
    if ((includeFrom ? t >= from : t > from) && t <= to) {
      fire(i);
      if (generation_ != generation || !clip) return false;
    }
  }
  return true;
}

void Animator::fire(std::size_t index) {
  const AnimationClip* clip = clip_.get();
  const AnimationEvent& event = clip->events[index];
  // Copied before any receiver runs, so a receiver that edits the clip's events cannot change what
  // the remaining receivers are given.
  std::string operation = event.operation;
  OperationArgument argument = event.argument;
  // Components added by a receiver take part from the next event.
  std::vector<Component*> receivers;
  for (auto& c : gameObject().components()) receivers.push_back(c.get());
  bool received = false;
  std::string mismatch;
  for (Component* c : receivers) {
    // A receiver called earlier in this loop may have begun destroying this component.
    if (c->isDestroying()) continue;
    // A component without type info of its own is looked up by its dynamic type; if that is not
    // registered either, it cannot receive events.
    const TypeInfoBase* type =
        c->typeInfo() ? c->typeInfo() : TypeRegistry::instance().find(std::type_index(typeid(*c)));
    const OperationInfo* op = type ? type->findOperation(operation) : nullptr;
    if (!op) continue;
    auto fitted = fitArgument(argument, op->argument);
    if (!fitted) {
      mismatch = std::string(toString(op->argument)) + " but the event gives " +
                 toString(kindOf(argument));
      continue;
    }
    received = true;
    world().guarded(*c, "animation event", [&] { op->call(*c, *fitted); });
  }
  // The pair is recorded only when nobody received the event, and the warning is given once per
  // clip and event, as a looping clip would otherwise repeat it on every pass.
  if (received || !warnedEvents_.insert({clip, index}).second) return;
  Log::warning("Animation event \"" + operation + "\" of clip \"" + clip->name + "\" on " +
               where() +
               (mismatch.empty() ? " has no receiver" : ": the operation takes " + mismatch));
}

// Resolves each distinct path once and lets its curves share one target, so three angle curves on
// the same child write into one euler copy. A curve whose object or renderer is missing is warned
// about and left out, while the others still play.
void Animator::bind() {
  targets_.clear();
  bound_.clear();
  const AnimationClip& clip = *clip_;
  for (std::size_t i = 0; i < clip.curves.size(); ++i) {
    const AnimationBinding& binding = clip.curves[i];
    auto known = std::find_if(targets_.begin(), targets_.end(),
                              [&](const Target& t) { return t.path == binding.path; });
    if (known == targets_.end()) {
      Target target;
      target.path = binding.path;
      Transform* t = binding.path.empty() ? &transform() : transform().find(binding.path);
      if (t) {
        target.transform.reset(t);
        target.renderer.reset(t->gameObject().getComponent<MeshRenderer>());
        // Read only at binding. While a curve drives any of the angles, changes made elsewhere to
        // the other two are overwritten from this copy at the next sample.
        target.euler = t->localEulerAngles();
      }
      // Stored even when nothing was found, so further curves on the same path skip the search yet
      // still get their own warnings.
      targets_.push_back(std::move(target));
      known = targets_.end() - 1;
    }
    std::string problem;
    if (!known->transform)
      problem = "there is no \"" + binding.path + "\" below it";
    else if (isColor(binding.property) && !known->renderer)
      problem = "\"" + (binding.path.empty() ? name() : binding.path) + "\" has no MeshRenderer";
    if (!problem.empty()) {
      Log::warning("Animator on " + where() + ": clip \"" + clip.name + "\" animates " +
                   toString(binding.property) + ", but " + problem);
      continue;
    }
    if (binding.property >= AnimatedProperty::eulerX &&
        binding.property <= AnimatedProperty::eulerZ)
      known->eulerDriven = true;
    // Indices rather than pointers, because targets_ may move its elements as it grows.
    bound_.push_back({i, static_cast<std::size_t>(known - targets_.begin())});
  }
}

void Animator::sample() {
  const AnimationClip& clip = *clip_;
  const auto t = static_cast<float>(time_);
  for (const Bound& b : bound_) {
    Target& target = targets_[b.target];
    Transform* tr = target.transform.get();
    // The object may have gone since binding; its curves are then passed over without a warning.
    if (!tr) continue;
    const AnimationBinding& binding = clip.curves[b.curve];
    setChannel(binding.property, *tr, target.euler, target.renderer.get(),
               binding.curve.evaluate(t));
  }
  // Rotation is written whole, so channels without curves keep their angles exactly.
  for (Target& target : targets_)
    if (target.eulerDriven && target.transform) target.transform->setLocalEulerAngles(target.euler);
}

std::string Animator::where() const {
  return attached() ? "\"" + gameObject().path() + "\"" : std::string("(detached)");
}

void Animator::reflect(TypeInfo<Animator>& t) {
  t.field("clips", &Animator::clips)
      .field("defaultClip", &Animator::defaultClip)
      .field("playAutomatically", &Animator::playAutomatically)
      .field("speed", &Animator::speed);
  // Being operations, these can also be named by a clip's own events, so an Animator may replace
  // or stop its clip in the middle of firing. The casts pick the overloads that take a name, which
  // an event's string argument can supply.
  t.operation("play", &Animator::play)
      .operation("stop", &Animator::stop)
      .operation("setTrigger",
                 static_cast<void (Animator::*)(const std::string&)>(&Animator::setTrigger))
      .operation("resetTrigger",
                 static_cast<void (Animator::*)(const std::string&)>(&Animator::resetTrigger));
}

void installAnimationAssets(Engine& engine) {
  // The loader is given the size limit and fromJson, whose error texts begin with the file name
  // they are passed.
  setJsonAssetLoader<AnimationClip>(engine, "animations", kMaxClipFileBytes,
                                    &AnimationClip::fromJson);
}

void registerAnimTypes() {
  TypeRegistry::instance().add<Animator>("Animator");
}

}  // namespace curbside
