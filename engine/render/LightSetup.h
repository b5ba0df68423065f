#pragma once

#include <glm/vec3.hpp>
#include <vector>

#include "engine/render/ShaderProgram.h"

namespace engine {

struct SpotLightData {
    glm::vec3 position{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
    float angleDegrees = 30.0f;  // full cone angle; 360 lights all round (a point light)
    float range = 10.0f;
    glm::vec3 color{1.0f};
    float intensity = 1.0f;
};

// The lights one lit draw sees: ambient sky colour, an optional directional light and the
// spot lights (only the first BuiltinShaders::kMaxSpotLights are used).
struct LightSetup {
    glm::vec3 ambientColor{0.2f};
    bool hasDirectional = false;
    glm::vec3 directionalDirection{0.0f, -1.0f, 0.0f};  // the way the light travels
    glm::vec3 directionalColor{1.0f};
    float directionalIntensity = 1.0f;
    std::vector<SpotLightData> spots;

    // Sets the lit shader's light uniforms on the program in use.
    void Apply(const ShaderProgram& program) const;
};

}  // namespace engine
