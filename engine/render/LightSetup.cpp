#include "engine/render/LightSetup.h"

#include <algorithm>
#include <cmath>
#include <glm/trigonometric.hpp>
#include <string>

#include "engine/render/BuiltinShaders.h"

namespace engine {

void LightSetup::Apply(const ShaderProgram& program) const {
    program.SetVec3("uAmbientColor", ambientColor);
    program.SetVec3("uLightDirection", hasDirectional ? directionalDirection : glm::vec3(0.0f));
    program.SetVec3("uLightColor",
                    hasDirectional ? directionalColor * directionalIntensity : glm::vec3(0.0f));
    const int count = std::min<int>(static_cast<int>(spots.size()), BuiltinShaders::kMaxSpotLights);
    program.SetInt("uSpotCount", count);
    for (int i = 0; i < count; ++i) {
        const SpotLightData& s = spots[static_cast<std::size_t>(i)];
        const std::string index = "[" + std::to_string(i) + "]";
        program.SetVec3("uSpotPosition" + index, s.position);
        program.SetVec3("uSpotDirection" + index, s.direction);
        program.SetVec3("uSpotColor" + index, s.color * s.intensity);
        program.SetFloat("uSpotRange" + index, s.range);
        const float half = std::clamp(s.angleDegrees, 0.0f, 360.0f) * 0.5f;  // 360: a point light
        program.SetFloat("uSpotCosHalfAngle" + index, std::cos(glm::radians(half)));
    }
}

}  // namespace engine
