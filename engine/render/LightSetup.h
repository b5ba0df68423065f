#pragma once

#include <array>
#include <glm/vec3.hpp>
#include <span>
#include <vector>

#include "engine/render/Bounds.h"
#include "engine/render/ShaderProgram.h"

namespace engine {

struct SpotLightData {
    glm::vec3 position{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
    float angleDegrees = 30.0f;  // full cone angle; 360 lights all round (a point light)
    float range = 10.0f;
    glm::vec3 color{1.0f};
    float intensity = 1.0f;

    // Whether any of the sphere can be lit: inside the range and not wholly outside the cone.
    bool Reaches(const glm::vec3& centre, float radius) const;
};

// The lights one camera's lit draws see: ambient sky colour, an optional directional light
// and the spot lights of the scene; each draw uses at most BuiltinShaders::kMaxSpotLights of
// them, the ones that reach it.
struct LightSetup {
    static constexpr int kMaxChosen = 4;  // BuiltinShaders::kMaxSpotLights
    struct Choice {
        std::array<int, kMaxChosen> spots{};  // indices into `spots`
        int count = 0;
        bool operator==(const Choice& o) const {
            if (count != o.count) return false;
            for (int i = 0; i < count; ++i)
                if (spots[static_cast<std::size_t>(i)] != o.spots[static_cast<std::size_t>(i)])
                    return false;
            return true;
        }
    };

    glm::vec3 ambientColor{0.2f};
    bool hasDirectional = false;
    glm::vec3 directionalDirection{0.0f, -1.0f, 0.0f};  // the way the light travels
    glm::vec3 directionalColor{1.0f};
    float directionalIntensity = 1.0f;
    std::vector<SpotLightData> spots;

    // The spots nearest to `from`, whatever they reach (for draws without bounds).
    Choice Nearest(const glm::vec3& from) const;
    // The spots that reach the sphere, nearest to its centre first.
    Choice Reaching(const glm::vec3& centre, float radius) const;

    // Sets the lit shader's light uniforms on the program in use: every spot in order, or the
    // chosen ones.
    void Apply(const ShaderProgram& program) const;
    void Apply(const ShaderProgram& program, const Choice& chosen) const;
};

}  // namespace engine
