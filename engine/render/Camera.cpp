/*
 * Turns a camera's settings and its object's pose into matrices, a pixel viewport and conversions
 * between screen and world. PixelRect is the base for the aspect ratio, and through it for the
 * projection and the screen conversions, so they all follow the current screen size. Nothing is
 * cached: each call reads the fields and transform afresh. Enabling a camera registers it with the
 * render system, whose list Main searches.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/RenderSystem.h"

namespace engine {

// Per-layer distances from scene data: up to 32 numbers, the rest stay 0.
template <>
struct FieldTraits<std::array<float, 32>> : OpaqueFieldTraits {
    static Status FromJson(std::array<float, 32>& f, const nlohmann::json& j, LoadContext&) {
        if (!j.is_array() || j.size() > 32) return Status::Failure("expected up to 32 numbers");
        // Values are gathered aside and copied over at the end, so a bad entry leaves the old
        // distances whole.
        std::array<float, 32> out{};
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) return Status::Failure("expected up to 32 numbers");
            out[i] = j[i].get<float>();
        }
        f = out;
        return {};
    }
};

void Camera::Describe(TypeBuilder<Camera>& t) {
    t.Field("viewportRect", &Camera::viewportRect)
        .Field("clearMode", &Camera::clearMode)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("depth", &Camera::depth)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("fieldOfViewDegrees", &Camera::fieldOfViewDegrees)
        .Field("nearClip", &Camera::nearClip)
        .Field("farClip", &Camera::farClip)
        .Field("layerCullDistances", &Camera::layerCullDistances)
        .Field("layerCullSpherical", &Camera::layerCullSpherical);
}

glm::ivec2 Camera::ScreenSize() const {
    const Screen& s = GetRuntime().GetScreen();
    return {std::max(0, s.width), std::max(0, s.height)};
}

glm::ivec4 Camera::PixelRect() const {
    glm::ivec2 size = ScreenSize();
    // Edges are rounded rather than sizes, so neighbouring viewports meet without a gap or
    // overlap. On a screen 101 pixels wide, halves split at 0.5 become 0..51 and 51..101.
    auto edge = [](float f, int n) {
        // Rounding NaN to an integer has no defined result, so non-finite fractions count as 0.
        if (!std::isfinite(f)) f = 0.0f;
        return static_cast<int>(std::lround(Math::Clamp01(f) * static_cast<float>(n)));
    };
    int x0 = edge(viewportRect.x, size.x);
    int y0 = edge(viewportRect.y, size.y);
    int x1 = edge(viewportRect.x + viewportRect.z, size.x);
    int y1 = edge(viewportRect.y + viewportRect.w, size.y);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

float Camera::Aspect() const {
    glm::ivec4 r = PixelRect();
    // An empty viewport gives 1, which keeps the projection finite.
    return r.z > 0 && r.w > 0 ? static_cast<float>(r.z) / static_cast<float>(r.w) : 1.0f;
}

Mat4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    // Scale is left out on purpose of the pose, as a scaled parent would otherwise stretch the
    // view.
    Mat4 world = glm::translate(Mat4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation());
    return glm::inverse(world);
}

Mat4 Camera::ProjectionMatrix() const {
    float fov = Math::Clamp(fieldOfViewDegrees, 0.01f, 179.0f) * Math::kDeg2Rad;
    float nearPlane = std::max(nearClip, 1e-4f);
    // The far plane must lie beyond the near one or the depth range collapses: near 0.3 with far
    // 0.1 uses 0.3003.
    float farPlane = std::max(farClip, nearPlane * 1.001f);
    // Left-handed with depth -1..1, so +z is ahead; ScreenPointToRay relies on that depth range.
    return glm::perspectiveLH_NO(fov, Aspect(), nearPlane, farPlane);
}

Ray Camera::ScreenPointToRay(glm::vec2 pixel) const {
    glm::ivec4 r = PixelRect();
    glm::vec2 ndc(0.0f);
    // Pixel 480 in a viewport 1920 wide from x = 0 becomes 0.25 * 2 - 1 = -0.5. An empty viewport
    // keeps 0, the centre.
    if (r.z > 0 && r.w > 0) ndc = (pixel - glm::vec2(r.x, r.y)) / glm::vec2(r.z, r.w) * 2.0f - 1.0f;
    Mat4 inv = glm::inverse(ProjectionMatrix() * ViewMatrix());
    glm::vec4 nearPoint = inv * glm::vec4(ndc, -1.0f, 1.0f);
    glm::vec4 farPoint = inv * glm::vec4(ndc, 1.0f, 1.0f);
    Vec3 a = Vec3(nearPoint) / nearPoint.w;
    Vec3 b = Vec3(farPoint) / farPoint.w;
    Vec3 dir = b - a;
    float len = glm::length(dir);
    return Ray{a, len > 0.0f ? dir / len : GetTransform().Forward()};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    glm::ivec4 r = PixelRect();
    Vec4 viewPoint = ViewMatrix() * Vec4(world, 1.0f);
    Vec4 clip = ProjectionMatrix() * viewPoint;
    // Clip w equals the depth along the view, so it is 0 in the camera's own plane and the
    // division needs a floor. Behind the camera w is negative and mirrors x and y, so callers
    // should check z first.
    float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    glm::vec2 ndc = glm::vec2(clip) / w;
    glm::vec2 px = glm::vec2(r.x, r.y) + (ndc * 0.5f + 0.5f) * glm::vec2(r.z, r.w);
    return {px, viewPoint.z};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    glm::ivec4 r = PixelRect();
    glm::vec2 ndc(0.0f);
    if (r.z > 0 && r.w > 0)
        ndc = (glm::vec2(screen) - glm::vec2(r.x, r.y)) / glm::vec2(r.z, r.w) * 2.0f - 1.0f;
    // Half the view's height at depth 1, using the same angle clamp as ProjectionMatrix so that
    // this undoes WorldToScreenPoint. At 60 degrees and depth 10, the top edge is 5.77 units above
    // the axis.
    float halfHeight =
        std::tan(Math::Clamp(fieldOfViewDegrees, 0.01f, 179.0f) * 0.5f * Math::kDeg2Rad);
    Vec3 local(ndc.x * halfHeight * Aspect() * screen.z, ndc.y * halfHeight * screen.z, screen.z);
    const Transform& t = GetTransform();
    return t.Position() + t.Rotation() * local;
}

bool Camera::Culls(int layer, const Vec3& worldCenter) const {
    if (!cullingMask.Contains(layer)) return true;
    // The layer indexes a 32-entry array, so it must be 0..31.
    float limit = layerCullDistances[static_cast<size_t>(layer)];
    if (!(limit > 0.0f)) return false;  // the far plane clips
    const Transform& t = GetTransform();
    Vec3 offset = worldCenter - t.Position();
    // For an offset of (30, 0, 40) looking along +z, the spherical distance is 50 and the planar
    // one 40, so a limit of 45 culls only the first. Objects behind the camera have a negative
    // planar distance and pass.
    float distance = layerCullSpherical ? glm::length(offset) : glm::dot(offset, t.Forward());
    return distance > limit;
}

Camera* Camera::Main() {
    Runtime* runtime = Runtime::CurrentOrNull();
    if (!runtime) return nullptr;
    RenderSystem* rs = runtime->Find<RenderSystem>();
    if (!rs) return nullptr;
    for (Camera* c : rs->Cameras()) {
        const std::string& name = c->Owner().Name();
        if (name == "MainCamera" || name == "Main Camera") return c;
    }
    return rs->Cameras().empty() ? nullptr : rs->Cameras().front();
}

void Camera::OnEnabled() { GetRuntime().Get<RenderSystem>().Register(this); }

void Camera::OnDisabled() {
    // The render system holds a plain pointer to this camera, so it must be dropped here; Find
    // allows for a runtime without that system.
    if (auto* rs = GetRuntime().Find<RenderSystem>()) rs->Unregister(this);
}

}  // namespace engine
