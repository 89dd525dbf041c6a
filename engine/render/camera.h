// Camera: a viewpoint the renderer draws from, in order of depth.
#pragma once

#include <vector>

#include "engine/core/color.h"
#include "engine/core/rect.h"
#include "engine/scene/component.h"
#include "engine/scene/named_enum_traits.h"
#include "engine/scene/type_registry.h"

namespace curbside {

enum class CameraClear {
  sky,         // the scene's sky colours (RenderSettings)
  solidColor,  // backgroundColor
  depthOnly,   // keeps what cameras of lower depth drew
};
std::span<const char* const> enumNames(CameraClear);
template <>
struct FieldTraits<CameraClear> : NamedEnumTraits<CameraClear> {};

class Camera : public Behaviour {
 public:
  static constexpr const char* kMainCameraTag = "MainCamera";

  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  float depth = 0.0f;  // lower depths draw first
  CameraClear clearFlags = CameraClear::sky;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
  Rect viewport{0, 0, 1, 1};  // share of the screen, from the bottom left
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the view height in world units

  // The first active, enabled camera tagged "MainCamera" in the loaded scenes, or null.
  static Camera* main();
  // Active, enabled cameras in drawing order: by depth, ties in scene order.
  static std::vector<Camera*> allCameras();

  static void reflect(TypeInfo<Camera>& t);
};

}  // namespace curbside
