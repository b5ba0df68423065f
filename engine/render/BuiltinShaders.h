#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ShaderSource {
    std::string name;
    std::string vertex;
    std::string fragment;
};

// GLSL ES 3.00 sources of the shaders the engine ships.
//
// Vertex inputs: aPosition (location 0), aNormal (1), aUv (2), aColor (3).
// Transforms: uModel, uViewProjection (mat4), uNormalMatrix (mat3, lit only).
// Material properties are uniforms of the same name: _Color, _TintColor, _MainTex, _k, _kcube.
//
// Lit: one directional light (uLightDirection = the way the light travels, uLightColor =
// colour x intensity), ambient sky colour uAmbientColor, and up to kMaxSpotLights spot lights
// (uSpotCount; arrays uSpotPosition, uSpotDirection, uSpotColor = colour x intensity,
// uSpotRange, uSpotCosHalfAngle; a cosine of -1 lights all round, as a point light).
// With uShadowOn, the directional light is shadowed by the depth map uShadowMap (a compare
// sampler, linear), read at uShadowMatrix * world position (0..1 in x, y
// and depth). With _BumpScale > 0 the normal follows the tangent-space normal map _BumpMap
// (+x along u, +y along v), its x and y scaled by _BumpScale.
//
// Lens distortion: an image pass drawn as a grid mesh of kLensGridCells x kLensGridCells
// cells over the viewport (no buffers; uGridCells tells the shader). With
// d = uv - _Center (x scaled by _Aspect = width / height), r2 = dot(d, d) and
// scale = 1 + _k r2 + _kcube r2 r2, the output at a grid corner uv shows the input at
// _Center + d * scale, linearly in between; samples outside the input are uOutside (black,
// or clear when the pass is laid over a picture). Positive coefficients give the
// barrel-shaped picture that a magnifying lens turns back into a straight one.
class BuiltinShaders {
  public:
    static constexpr const char* kUnlit = "Unlit";
    static constexpr const char* kLit = "Lit";
    static constexpr const char* kTransparent = "Transparent";
    static constexpr const char* kTint = "Tint";
    static constexpr const char* kUi = "UI";
    static constexpr const char* kLensDistortion = "LensDistortion";
    // Full-screen copy of _MainTex, for passes that leave the picture as it is.
    static constexpr const char* kBlit = "Blit";
    // Depth of the main light's shadow casters (positions only, no colour).
    static constexpr const char* kShadowDepth = "ShadowDepth";

    static constexpr int kMaxSpotLights = 4;
    // 25 x 25 corners: the straight pieces stay within a pixel of the curve at 1080p.
    static constexpr int kLensGridCells = 24;

    static const std::vector<ShaderSource>& All();
    // nullptr for a name that is not built in.
    static const ShaderSource* Find(std::string_view name);
};

}  // namespace engine
