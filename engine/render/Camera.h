#pragma once

#include <array>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Math.h"
#include "engine/core/Ray.h"

namespace engine {

template <class T>
class TypeBuilder;

enum class CameraClear { kSolidColor, kDepthOnly, kNothing, kSky };

// Draws the layers in its mask from its object's pose into its viewport of the screen.
// Looks along its object's +z with y up.
class Camera : public Component {
  public:
    static void Describe(TypeBuilder<Camera>& t);

    // x, y, width, height as fractions of the screen, origin bottom-left.
    glm::vec4 viewportRect{0.0f, 0.0f, 1.0f, 1.0f};
    CameraClear clearMode = CameraClear::kSky;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    // Lower depths draw first.
    float depth = 0.0f;
    LayerMask cullingMask;
    float fieldOfViewDegrees = 60.0f;  // vertical
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    // Per layer; 0 means the far clip distance.
    std::array<float, 32> layerCullDistances{};
    // Measure layer culling distances from the camera's position rather than along its view.
    bool layerCullSpherical = false;

    float FieldOfView() const { return fieldOfViewDegrees; }
    void SetFieldOfView(float degrees) { fieldOfViewDegrees = degrees; }
    glm::vec4 Rect() const { return viewportRect; }
    void SetRect(const glm::vec4& rect) { viewportRect = rect; }

    // Screen size in pixels (the runtime's screen).
    glm::ivec2 ScreenSize() const;
    // Viewport in pixels: x, y, width, height, origin bottom-left, clamped to the screen.
    glm::ivec4 PixelRect() const;
    float Aspect() const;

    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix() const;

    // Screen pixels (origin bottom-left) to a ray from the near plane through that point.
    Ray ScreenPointToRay(glm::vec2 pixel) const;
    // World point to screen pixels (origin bottom-left); z = depth along the view in world
    // units (negative behind the camera).
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    // Screen pixels plus depth along the view back to a world point.
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;

    // Whether a renderer on `layer` whose bounds centre is at `worldCenter` is culled by the
    // mask or the per-layer distances.
    bool Culls(int layer, const Vec3& worldCenter) const;

    // The enabled camera on an object named "MainCamera" or "Main Camera", else the first
    // enabled camera; null when none.
    static Camera* Main();

    void OnEnabled() override;
    void OnDisabled() override;
};

}  // namespace engine
