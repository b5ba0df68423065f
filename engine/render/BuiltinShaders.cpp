/*
 * Holds the GLSL text of the built-in shaders and the table that pairs a vertex and a fragment
 * source under each name. Callers look a shader up by name through Find, which searches the table
 * that All builds on first use. Vertex and fragment sources meet by the names of their in and out
 * variables, so several fragments can share kMeshVertex as long as vUv and vColor keep their names
 * and types. Mesh inputs have fixed locations, which lets one vertex layout serve all the mesh
 * shaders.
 */
#include "engine/render/BuiltinShaders.h"

namespace engine {
namespace {

// GLSL ES 3.00 wants the version directive on the first line, so the raw string must open right
// before it with no line break. The normal at location 1 is declared but not used here, as the
// unlit shaders have no light to apply.
const char* const kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0);
}
)";

// Material colour, vertex colour and texel are multiplied, alpha included, so white in any one of
// them leaves the other two unchanged.
const char* const kUnlitFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D _MainTex;
uniform vec4 _Color;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = _Color * vColor * texture(_MainTex, vUv);
}
)";

// The same product as kUnlitFragment, but the material colour is read from _TintColor; setting
// _Color has no effect on this shader.
const char* const kTintFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D _MainTex;
uniform vec4 _TintColor;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = _TintColor * vColor * texture(_MainTex, vUv);
}
)";

// The same calculation as kUnlitFragment in a string of its own, so an edit to one does not reach
// the other.
const char* const kUiFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D _MainTex;
uniform vec4 _Color;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = _Color * vColor * texture(_MainTex, vUv);
}
)";

// The world position is worked out once and feeds the clip position, the spot light distances and
// the shadow lookup. The shadow position drops w without dividing by it, so uShadowMatrix must be
// affine, as for an orthographic light. Normals take their own matrix because uModel would tilt
// them under uneven scale.
const char* const kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform mat4 uShadowMatrix;
out vec2 vUv;
out vec4 vColor;
out vec3 vNormal;
out vec3 vWorldPosition;
out vec3 vShadowPosition;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorldPosition = world.xyz;
    vShadowPosition = (uShadowMatrix * world).xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * world;
}
)";

// Sums ambient, directional and spot light, then scales the base colour by it; alpha is left
// unlit. kMaxSpots repeats BuiltinShaders::kMaxSpotLights, so change both together. A zero
// uLightDirection switches the directional light off and avoids normalizing a zero vector. A spot
// with a half-angle cosine of 0.5 has an inner cosine of 0.6, so a cosine of 0.55 gets half
// strength. Distance falloff is squared: at 5 units of a range of 10 it is 0.5 * 0.5 = 0.25, and
// it reaches 0 at the range.
const char* const kLitFragment = R"(#version 300 es
precision highp float;
const int kMaxSpots = 4;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform sampler2D _BumpMap;
uniform float _BumpScale;
uniform vec3 uAmbientColor;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform int uSpotCount;
uniform vec3 uSpotPosition[kMaxSpots];
uniform vec3 uSpotDirection[kMaxSpots];
uniform vec3 uSpotColor[kMaxSpots];
uniform float uSpotRange[kMaxSpots];
uniform float uSpotCosHalfAngle[kMaxSpots];
uniform int uShadowOn;
uniform highp sampler2DShadow uShadowMap;
in vec2 vUv;
in vec4 vColor;
in vec3 vNormal;
in vec3 vWorldPosition;
in vec3 vShadowPosition;
out vec4 fragColor;
// How much of the directional light reaches here: one compare of the map, filtered over
// the 2 x 2 texels round the point, so the edge is soft over a texel (four taps looked
// smoother and cost a tenth of the frame rate on a software renderer). Outside the map is lit.
float DirectionalShadow() {
    vec3 p = vShadowPosition;
    if (any(lessThan(p, vec3(0.0))) || any(greaterThan(p, vec3(1.0)))) return 1.0;
    return texture(uShadowMap, p);
}
// The normal map's direction round `n`, in a frame found from how position and uv change
// across the pixel (no tangents needed in the meshes; mirrored mappings come out right).
vec3 Bumped(vec3 n) {
    vec3 dp1 = dFdx(vWorldPosition), dp2 = dFdy(vWorldPosition);
    vec2 duv1 = dFdx(vUv), duv2 = dFdy(vUv);
    vec3 dp2perp = cross(dp2, n), dp1perp = cross(n, dp1);
    vec3 t = dp2perp * duv1.x + dp1perp * duv2.x;
    vec3 b = dp2perp * duv1.y + dp1perp * duv2.y;
    float scale = inversesqrt(max(max(dot(t, t), dot(b, b)), 1e-20));
    vec3 m = texture(_BumpMap, vUv).xyz * 2.0 - 1.0;
    return normalize(mat3(t * scale, b * scale, n) * vec3(m.xy * _BumpScale, m.z));
}
void main() {
    vec3 n = normalize(vNormal);
    if (_BumpScale > 0.0) n = Bumped(n);
    vec4 base = _Color * vColor * texture(_MainTex, vUv);
    vec3 light = uAmbientColor;
    if (dot(uLightDirection, uLightDirection) > 0.0) {
        float facing = max(dot(n, -normalize(uLightDirection)), 0.0);
        if (uShadowOn != 0 && facing > 0.0) facing *= DirectionalShadow();
        light += uLightColor * facing;
    }
    for (int i = 0; i < kMaxSpots; ++i) {
        if (i >= uSpotCount) break;
        vec3 toLight = uSpotPosition[i] - vWorldPosition;
        float dist = length(toLight);
        vec3 l = toLight / max(dist, 1e-4);
        float cosAngle = dot(-l, normalize(uSpotDirection[i]));
        // A soft rim over the outer fifth of the cone instead of a hard edge.
        float inner = mix(uSpotCosHalfAngle[i], 1.0, 0.2);
        // A cosine of -1 (a 360 degree cone) is a point light: no cone at all.
        float cone = uSpotCosHalfAngle[i] <= -0.999 ? 1.0
                   : smoothstep(uSpotCosHalfAngle[i], inner, cosAngle);
        float fall = clamp(1.0 - dist / max(uSpotRange[i], 1e-4), 0.0, 1.0);
        light += uSpotColor[i] * max(dot(n, l), 0.0) * cone * fall * fall;
    }
    fragColor = vec4(base.rgb * light, base.a);
}
)";

// Depth only, from the main light.
const char* const kShadowDepthVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProjection;
void main() {
    gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0);
}
)";

// The body is empty because the rasterizer writes depth by itself, yet an ES program needs a
// fragment shader to link.
const char* const kShadowDepthFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// Vertex ids 0, 1 and 2 give p = (0,0), (2,0) and (0,2), so the clip corners are (-1,-1), (3,-1)
// and (-1,3). The part inside the viewport has vUv running from 0 to 1. Draw it with three
// vertices.
const char* const kFullScreenVertex = R"(#version 300 es
out vec2 vUv;
void main() {
    // One triangle that covers the viewport; no vertex buffers needed.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Copies alpha along with the colour, so what lies beneath shows through only if the caller's
// blending allows it.
const char* const kBlitFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D _MainTex;
in vec2 vUv;
out vec4 fragColor;
void main() {
    fragColor = texture(_MainTex, vUv);
}
)";

// The distortion is worked out at the corners of a grid over the viewport (drawn without
// buffers: the cell and corner come from gl_VertexID); the picture in between follows
// linearly, so each pixel costs one bounds test and one texture read.
const char* const kLensGridVertex = R"(#version 300 es
uniform int uGridCells;
uniform float _k;
uniform float _kcube;
uniform vec2 _Center;
uniform float _Aspect;
out vec2 vUv;
const ivec2 kCorner[6] = ivec2[6](ivec2(0, 0), ivec2(1, 0), ivec2(1, 1),
                                  ivec2(0, 0), ivec2(1, 1), ivec2(0, 1));
void main() {
    int cells = max(uGridCells, 1);
    int cell = gl_VertexID / 6;
    ivec2 at = ivec2(cell % cells, cell / cells) + kCorner[gl_VertexID - cell * 6];
    vec2 p = vec2(at) / float(cells);
    float aspect = _Aspect > 0.0 ? _Aspect : 1.0;
    vec2 stretch = vec2(aspect, 1.0);
    vec2 d = (p - _Center) * stretch;
    float r2 = dot(d, d);
    vUv = _Center + d * (1.0 + _k * r2 + _kcube * r2 * r2) / stretch;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The bounds test runs per pixel, so the picture's edge can cross the middle of a grid cell. With
// _k = 0.2, _kcube = 0, aspect 1 and centre 0.5, the corner (1, 0.5) has r2 = 0.25 and scale 1.05,
// which reads u = 1.025 and so takes uOutside.
const char* const kLensDistortionFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D _MainTex;
uniform vec4 uOutside;
in highp vec2 vUv;
out vec4 fragColor;
void main() {
    bool inside = all(greaterThanEqual(vUv, vec2(0.0))) && all(lessThanEqual(vUv, vec2(1.0)));
    fragColor = inside ? texture(_MainTex, vUv) : uOutside;
}
)";

}  // namespace

// The table is built on the first call and stays unchanged until the program ends, so references
// and pointers into it remain good. Unlit and Transparent share the same sources; a difference
// between them has to come from draw state set outside the GLSL.
const std::vector<ShaderSource>& BuiltinShaders::All() {
    static const std::vector<ShaderSource> all = {
        {kUnlit, kMeshVertex, kUnlitFragment},
        {kLit, kLitVertex, kLitFragment},
        {kTransparent, kMeshVertex, kUnlitFragment},
        {kTint, kMeshVertex, kTintFragment},
        {kUi, kMeshVertex, kUiFragment},
        {kLensDistortion, kLensGridVertex, kLensDistortionFragment},
        {kBlit, kFullScreenVertex, kBlitFragment},
        {kShadowDepth, kShadowDepthVertex, kShadowDepthFragment},
    };
    return all;
}

// Compares names exactly, including case, and returns a pointer into the static table, which the
// caller must not free.
const ShaderSource* BuiltinShaders::Find(std::string_view name) {
    for (const auto& s : All()) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

}  // namespace engine
