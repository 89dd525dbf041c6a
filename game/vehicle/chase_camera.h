// ChaseCamera: the follow camera rig. It stands `distance` behind its target and `height` above
// it, turns after the target's heading and follows its rises smoothly, pulls in rather than
// look through a wall or sink into the ground, and cuts straight into place when its target or
// framing changes, when the target jumps (a level start or restart), or when asked to snap.
#pragma once

#include "engine/core/random.h"
#include "engine/core/vector.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/component.h"
#include "engine/scene/transform.h"
#include "engine/scene/type_registry.h"
#include "game/vehicle/drawn_pose.h"
#include "game/vehicle/smoothing.h"

namespace curbside {

// The camera that follows the vehicle from behind and above.
class ChaseCamera : public Behaviour {
 public:
  // A target that moves further than this in one frame was put somewhere, not driven there.
  static constexpr float kJumpDistance = 5;

  Ref<Transform> target;
  float distance = 6;      // behind the target, world units
  float height = 3;        // above the target's origin
  float lookHeight = 1;    // the point looked at, above the target's origin
  float turnRate = 4;      // how quickly the heading catches up with the target's, per second
  float riseRate = 6;      // how quickly it follows the target up and down, per second
  float clearance = 0.4f;  // kept between the camera and walls or the ground

  // The one active chase camera: the last enabled that still exists; null when there is none.
  static ChaseCamera* instance();

  void onEnable() override;
  void lateUpdate() override;

  // Cuts into place now and again at the next follow.
  void snap();
  // A jolt of up to `metres` that dies away within a few tenths of a second; a stronger one
  // takes over from a weaker one still going.
  void shake(float metres);
  float shakeLeft() const { return shake_; }

  static void reflect(TypeInfo<ChaseCamera>& t);

 private:
  // `drawn`: where the followed transform is drawn this frame.
  void follow(Transform& followed, const DrawnPose& drawn, bool cut, float seconds);
  Vector3 clearOf(const Transform& followed, Vector3 pivot, Vector3 wanted);

  Ref<Transform> followed_;
  // The followed vehicle's own body, which the casts pass through, and whom it was found for.
  Ref<Rigidbody> ownBody_;
  Ref<const Transform> bodyOf_;
  Vector3 lastSeen_;
  float yaw_ = 0;
  float rise_ = 0;  // the height it follows, lagging the target's
  float framedDistance_ = 0, framedHeight_ = 0;
  SteadyApproach turnShare_, riseShare_;
  bool snapNext_ = true;
  float shake_ = 0;
  RandomGenerator shakeRandom_{3u};
};

}  // namespace curbside
