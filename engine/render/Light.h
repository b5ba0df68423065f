#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

template <class T>
class TypeBuilder;

enum class LightType { kDirectional, kSpot, kPoint };

// A light shining along its object's +z (directional and spot). Lights while enabled and its
// object active. Lit materials see one directional light (the brightest) and up to four spot
// or point lights (the nearest to the camera).
class Light : public Component {
  public:
    static void Describe(TypeBuilder<Light>& t);

    LightType type = LightType::kDirectional;
    Color color{1.0f};
    float intensity = 1.0f;
    float range = 10.0f;
    float spotAngleDegrees = 30.0f;  // full cone angle

    float Intensity() const { return intensity; }
    void SetIntensity(float v) { intensity = v; }
    Color GetColor() const { return color; }
    void SetColor(const Color& c) { color = c; }

    void OnEnabled() override;
    void OnDisabled() override;
};

}  // namespace engine
