// Keyframed animation: AnimationClip assets (curves on transforms and material colours, plus
// timed events) and the Animator component that plays them on scaled game time.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/anim/animation_curve.h"
#include "engine/scene/asset.h"
#include "engine/scene/component.h"
#include "engine/scene/transform.h"
#include "engine/scene/type_registry.h"

namespace curbside {

class Engine;
class MeshRenderer;

// In groups of three (four for colour), in this order.
enum class AnimatedProperty {
  // clang-format off
  positionX, positionY, positionZ,  // localPosition
  eulerX, eulerY, eulerZ,           // localEulerAngles, degrees
  scaleX, scaleY, scaleZ,           // localScale
  colorR, colorG, colorB, colorA,   // the main colour of the MeshRenderer's own material
  // clang-format on
};

// "localPosition.x", "localEulerAngles.y", "localScale.z", "material.color.a" and so on.
std::optional<AnimatedProperty> parseAnimatedProperty(std::string_view text);
const char* toString(AnimatedProperty property);

struct AnimationBinding {
  std::string path;  // below the animator's object, "" for the object itself ("Body/Door")
  AnimatedProperty property = AnimatedProperty::positionX;
  AnimationCurve curve;
};

// At `time`, calls the operation of that name on every component of the animator's object that
// has one.
struct AnimationEvent {
  float time = 0;
  std::string operation;
  OperationArgument argument;
};

// content/animations/<name>.json:
//   {"length": 2, "loop": true,
//    "curves": [{"path": "Door", "property": "localEulerAngles.y", "interpolation": "smooth",
//                "keys": [[0, 0], [1, 90], [2, 0, 0, 0]]}],
//    "events": [{"time": 1, "operation": "knock", "argument": 3}]}
// Keys are [time, value] or [time, value, inTangent, outTangent]; keys without tangents follow
// "interpolation": "linear" (the default), "smooth" or "constant". The length defaults to the
// last key or event.
class AnimationClip : public Asset {
 public:
  float length = 0;  // seconds
  bool loop = false;
  std::vector<AnimationBinding> curves;
  std::vector<AnimationEvent> events;  // in time order

  void addEvent(AnimationEvent event);
  // Null, with the reason in error ("<file>: curves[0].keys[2]: ..."), for a description that
  // does not hold together.
  static std::shared_ptr<AnimationClip> fromJson(const nlohmann::json& doc, const std::string& file,
                                                 std::string& error);
};

class Animator : public Behaviour {
 public:
  std::vector<Ref<AnimationClip>> clips;
  std::string defaultClip;  // played on enable; empty means the first clip
  bool playAutomatically = true;
  // Playback rate; 0 holds the pose and fires nothing. Negative rates hold like 0.
  float speed = 1.0f;

  // Starts the named clip from its beginning; an unknown name logs a warning and changes nothing.
  void play(const std::string& clipName);
  // Ends playback; the pose stays where it is.
  void stop();
  // False once stopped, and once a clip that does not loop has reached its end (its last pose
  // stays).
  bool isPlaying() const { return playing_; }
  const AnimationClip* currentClip() const { return clip_.get(); }
  float time() const { return static_cast<float>(time_); }

  // Parameters by id, for controllers that steer animation by name ("Wheelie", "Dead").
  static int stringToHash(std::string_view name);
  void setFloat(int id, float value) { floats_[id] = value; }
  float getFloat(int id) const;
  void setBool(int id, bool value) { bools_[id] = value; }
  bool getBool(int id) const;
  void setTrigger(int id) { triggers_.insert(id); }
  void resetTrigger(int id) { triggers_.erase(id); }
  bool getTrigger(int id) const { return triggers_.contains(id); }
  void setTrigger(const std::string& name) { setTrigger(stringToHash(name)); }
  void resetTrigger(const std::string& name) { resetTrigger(stringToHash(name)); }

  void onEnable() override;
  void onDisable() override;
  void update() override;

  static void reflect(TypeInfo<Animator>& t);

 private:
  struct Target {
    std::string path;
    Ref<Transform> transform;
    Ref<MeshRenderer> renderer;
    Vector3 euler;  // channels no curve drives keep the pose they had when play began
    bool eulerDriven = false;
  };
  struct Bound {
    std::size_t curve;  // index into the clip's curves
    std::size_t target;
  };

  void bind();
  void advance(double seconds);
  // Fires events after `from` (or at it, at the start of a pass) up to and including `to`;
  // false when an event started or stopped playback, which ends this advance.
  bool fireEvents(double from, double to, bool includeFrom);
  void fire(std::size_t index);
  void sample();
  std::string where() const;

  Ref<AnimationClip> clip_;
  double time_ = 0;
  bool playing_ = false;
  bool passStart_ = false;
  std::uint64_t generation_ = 0;  // bumped by play and stop
  std::vector<Target> targets_;
  std::vector<Bound> bound_;
  std::set<std::pair<const AnimationClip*, std::size_t>> warnedEvents_;
  std::unordered_map<int, float> floats_;
  std::unordered_map<int, bool> bools_;
  std::set<int> triggers_;
};

// Registers the loader of content/animations/<name>.json in engine.assets().
void installAnimationAssets(Engine& engine);
// Animator; safe to call again.
void registerAnimTypes();

}  // namespace curbside
