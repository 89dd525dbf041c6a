// Sources of the renderer's programs, one for both GLSL 3.30 core and GLSL ES 3.00 (WebGL 2):
// the version line and precisions come first, from kPreamble.
#pragma once

namespace curbside::gl::shaders {

#ifdef __EMSCRIPTEN__
// ES has no default float precision in fragment programs, nor any for shadow samplers.
inline constexpr const char* kPreamble =
    "#version 300 es\nprecision highp float;\nprecision highp int;\n"
    "precision highp sampler2D;\nprecision highp sampler2DShadow;\n";
#else
inline constexpr const char* kPreamble = "#version 330 core\n";
#endif

// Lighting is worked out per vertex and only the shadow test per pixel: on a software
// rasteriser every value handed to the pixels costs, so they get at most seven floats. The
// scene program is built in variants: TEXTURED for materials with a texture, FOG while the
// scene has fog.
inline constexpr const char* kSceneVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
// Each instance brings its matrices already multiplied for the pass: a vertex program costs a
// software rasteriser more than the uploads do.
layout(location = 3) in mat4 aClip;           // locations 3..6
// Three attributes, not an array: GLSL ES has no array vertex inputs.
layout(location = 7) in vec4 aShadowRow0;
layout(location = 8) in vec4 aShadowRow1;
layout(location = 9) in vec4 aShadowRow2;
layout(location = 10) in mat3 aNormalMatrix;  // 10..12
uniform vec3 uLightDirection;
out vec3 vShadow;
out float vDiffuse;
#ifdef TEXTURED
uniform vec4 uUvTransform;
out vec2 vUv;
#endif
#ifdef FOG
layout(location = 13) in vec4 aDepthRow;
out float vDepth;
#endif
void main() {
  vec4 p = vec4(aPosition, 1.0);
  vec3 n = normalize(aNormalMatrix * aNormal);
  vDiffuse = max(dot(n, -uLightDirection), 0.0);
  // The light's projection is orthographic: no divide. A non-receiver's rows put every vertex
  // in front of the map.
  vShadow = vec3(dot(aShadowRow0, p), dot(aShadowRow1, p), dot(aShadowRow2, p));
#ifdef TEXTURED
  vUv = aUv * uUvTransform.xy + uUvTransform.zw;
#endif
#ifdef FOG
  // Fog goes by depth along the view, which stays exact across large triangles.
  vDepth = dot(aDepthRow, p);
#endif
  gl_Position = aClip * p;
}
)";

inline constexpr const char* kSceneFragment = R"(
in vec3 vShadow;
in float vDiffuse;
uniform sampler2DShadow uShadowMap;
uniform vec4 uColor;
uniform int uLit;
uniform int uShadows;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uShadowTexel;
uniform int uShadowSoft;
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
#endif
#ifdef FOG
in float vDepth;
uniform vec4 uFog;
#endif
out vec4 fragColor;

float lightReaching() {
  if (uShadows == 0) return 1.0;
  vec3 p = vShadow;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float bias = uShadowTexel * (2.1 - 1.5 * vDiffuse);
  // One comparison with linear filtering: the sampler blends the four nearest depth tests.
  if (uShadowSoft == 0) return texture(uShadowMap, vec3(p.xy, p.z - bias));
  // Four such comparisons half a texel apart blend a tent over 3 x 3 texels: a shadow's edge
  // fades over the texels instead of stepping along them.
  float o = 0.5 * uShadowTexel;
  float z = p.z - bias;
  return 0.25 * (texture(uShadowMap, vec3(p.x - o, p.y - o, z)) +
                 texture(uShadowMap, vec3(p.x + o, p.y - o, z)) +
                 texture(uShadowMap, vec3(p.x - o, p.y + o, z)) +
                 texture(uShadowMap, vec3(p.x + o, p.y + o, z)));
}

void main() {
#ifdef TEXTURED
  vec4 albedo = texture(uTexture, vUv) * uColor;
#else
  vec4 albedo = uColor;
#endif
  vec3 color = albedo.rgb;
  if (uLit == 1) {
    float light = vDiffuse > 0.0 ? vDiffuse * lightReaching() : 0.0;
    color = albedo.rgb * (uAmbient + uLightColor * light);
  }
#ifdef FOG
  float d = uFog.w * max(vDepth, 0.0);
  color = mix(uFog.rgb, color, clamp(exp(-d * d), 0.0, 1.0));
#endif
  fragColor = vec4(color, albedo.a);
}
)";

inline constexpr const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in mat4 aClip;  // locations 3..6
void main() {
  gl_Position = aClip * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kShadowFragment = R"(
void main() {}
)";

// A triangle over the whole viewport; each pixel looks up its view direction.
inline constexpr const char* kSkyVertex = R"(
uniform mat4 uInverseViewProjection;
out vec3 vDirection;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vec4 far = uInverseViewProjection * vec4(p, 1.0, 1.0);
  vec4 near = uInverseViewProjection * vec4(p, -1.0, 1.0);
  vDirection = far.xyz / far.w - near.xyz / near.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(
in vec3 vDirection;
uniform vec3 uSky;
uniform vec3 uHorizon;
out vec4 fragColor;
void main() {
  float up = clamp(normalize(vDirection).y, 0.0, 1.0);
  fragColor = vec4(mix(uHorizon, uSky, sqrt(up)), 1.0);
}
)";

// The edge-smoothing pass (edge_smoothing.h). The brightness of a pixel's four neighbours
// finds an edge and its direction; the pixel is then blended with the picture one pixel either
// way along the edge, which softens the steps a slanted edge makes. Flat areas and faint
// changes keep their pixel. Seven lookups a pixel, five of them unfiltered: a software
// rasteriser pays for every lookup, and far more for multisampling.
inline constexpr const char* kEdgeSmoothingVertex = R"(
out vec2 vUv;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vUv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

inline constexpr const char* kEdgeSmoothingFragment = R"(
in vec2 vUv;
uniform sampler2D uPicture;
uniform vec2 uTexel;  // 1 / uSize
uniform vec2 uSize;   // of the picture, which may be smaller or larger than the viewport
out vec4 fragColor;
float luma(vec3 c) {
  return dot(c, vec3(0.299, 0.587, 0.114));
}
void main() {
  ivec2 p = ivec2(vUv * uSize), last = ivec2(uSize) - 1;
  vec3 m = texture(uPicture, vUv).rgb;
  float n = luma(texelFetch(uPicture, min(p + ivec2(0, 1), last), 0).rgb);
  float s = luma(texelFetch(uPicture, max(p - ivec2(0, 1), ivec2(0)), 0).rgb);
  float e = luma(texelFetch(uPicture, min(p + ivec2(1, 0), last), 0).rgb);
  float w = luma(texelFetch(uPicture, max(p - ivec2(1, 0), ivec2(0)), 0).rgb);
  float lm = luma(m);
  float lo = min(lm, min(min(n, s), min(e, w)));
  float hi = max(lm, max(max(n, s), max(e, w)));
  // Along the edge is across the brightness gradient.
  vec2 along = vec2(s - n, e - w);
  float reach = max(abs(along.x), abs(along.y));
  if (hi - lo < max(0.05, hi * 0.125) || reach < 1e-4) {
    fragColor = vec4(m, 1.0);
    return;
  }
  along *= uTexel / reach;
  vec3 a = texture(uPicture, vUv + along).rgb;
  vec3 b = texture(uPicture, vUv - along).rgb;
  fragColor = vec4(0.5 * m + 0.25 * (a + b), 1.0);
}
)";

inline constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  fragColor = texture(uTexture, vUv) * vColor;
}
)";

}  // namespace curbside::gl::shaders
