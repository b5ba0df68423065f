/*
 * Picks which spot and point lights affect a place and writes the lighting uniforms of a shader
 * program. Nearest and Reaching rank lights by distance and return a Choice, a short list of
 * indices into `spots`; Apply copies those lights into the shader's arrays. A Choice is therefore
 * good only while `spots` keeps its order and contents.
 */
#include "engine/render/LightSetup.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <string>

#include "engine/render/BuiltinShaders.h"

namespace engine {
namespace {

// Apply writes one array element per chosen light, so the limit here and the shader's array size
// must change together.
static_assert(LightSetup::kMaxChosen == BuiltinShaders::kMaxSpotLights);

// Built once: uniform names are looked up every time lights change, and must not allocate.
struct SpotNames {
    std::string position, direction, color, range, cosHalfAngle;
};
const std::array<SpotNames, LightSetup::kMaxChosen>& Names() {
    static const auto names = [] {
        std::array<SpotNames, LightSetup::kMaxChosen> n;
        for (std::size_t i = 0; i < n.size(); ++i) {
            const std::string index = "[" + std::to_string(i) + "]";
            n[i] = {"uSpotPosition" + index, "uSpotDirection" + index, "uSpotColor" + index,
                    "uSpotRange" + index, "uSpotCosHalfAngle" + index};
        }
        return n;
    }();
    return names;
}

// Keeps the `kMaxChosen` smallest keys, in order.
struct Nearest {
    std::array<float, LightSetup::kMaxChosen> key{};
    LightSetup::Choice choice;
    // Insertion into a sorted list. With keys 2 and 5 held and room left, offering 3 moves 5 up a
    // slot and gives 2, 3, 5. Once full, the largest key drops off, or the offer is ignored if it
    // would come last. Equal keys keep the order they were offered in.
    void Offer(int index, float k) {
        int at = choice.count;
        while (at > 0 && key[static_cast<std::size_t>(at - 1)] > k) --at;
        if (at >= LightSetup::kMaxChosen) return;
        const int last = std::min(choice.count, LightSetup::kMaxChosen - 1);
        for (int i = last; i > at; --i) {
            key[static_cast<std::size_t>(i)] = key[static_cast<std::size_t>(i - 1)];
            choice.spots[static_cast<std::size_t>(i)] =
                choice.spots[static_cast<std::size_t>(i - 1)];
        }
        key[static_cast<std::size_t>(at)] = k;
        choice.spots[static_cast<std::size_t>(at)] = index;
        choice.count = std::min(choice.count + 1, LightSetup::kMaxChosen);
    }
};

}  // namespace

bool SpotLightData::Reaches(const glm::vec3& centre, float radius) const {
    const glm::vec3 v = centre - position;
    const float distance = glm::length(v);
    if (distance > range + radius) return false;
    const float half = std::clamp(angleDegrees, 0.0f, 360.0f) * 0.5f;
    // From a half angle of 90 degrees the cone is no narrower than a half space, so range alone
    // decides; a sphere that contains the light is always reached.
    if (half >= 90.0f || distance <= radius) return true;
    // Distance from the centre to the cone's surface, measured across it.
    const float len = glm::length(direction);
    // Without a direction there is no cone to test, and the division below would be by zero.
    if (len <= 0.0f) return true;
    const float along = glm::dot(v, direction / len);
    // Rounding can take the difference just below zero, which would make the root NaN.
    const float across = std::sqrt(std::max(0.0f, distance * distance - along * along));
    const float a = glm::radians(half);
    // For a half angle of 30 degrees, along 10 and across 8, this is 0.866 * 8 - 0.5 * 10 = about
    // 1.93, so a radius of 2 is reached and 1 is not. Inside the cone the value is negative.
    return std::cos(a) * across - std::sin(a) * along <= radius;
}

LightSetup::Choice LightSetup::Nearest(const glm::vec3& from) const {
    // The `struct` keyword is needed, as the member function of the same name hides the type here.
    struct Nearest best;
    for (std::size_t i = 0; i < spots.size(); ++i)
        best.Offer(static_cast<int>(i), glm::length(spots[i].position - from));
    return best.choice;
}

LightSetup::Choice LightSetup::Reaching(const glm::vec3& centre, float radius) const {
    struct Nearest best;
    for (std::size_t i = 0; i < spots.size(); ++i)
        if (spots[i].Reaches(centre, radius))
            best.Offer(static_cast<int>(i), glm::length(spots[i].position - centre));
    return best.choice;
}

void LightSetup::Apply(const ShaderProgram& program) const {
    Choice all;
    // With no choice given, the first lights in list order are used, whatever their distance.
    all.count = static_cast<int>(std::min<std::size_t>(spots.size(), kMaxChosen));
    for (int i = 0; i < all.count; ++i) all.spots[static_cast<std::size_t>(i)] = i;
    Apply(program, all);
}

void LightSetup::Apply(const ShaderProgram& program, const Choice& chosen) const {
    static const std::string kAmbient = "uAmbientColor", kDirection = "uLightDirection",
                             kColor = "uLightColor", kCount = "uSpotCount";
    program.SetVec3(kAmbient, ambientColor);
    program.SetVec3(kDirection, hasDirectional ? directionalDirection : glm::vec3(0.0f));
    program.SetVec3(kColor,
                    hasDirectional ? directionalColor * directionalIntensity : glm::vec3(0.0f));
    // Array elements from this count on are not written and keep the values of an earlier call.
    program.SetInt(kCount, chosen.count);
    const auto& names = Names();
    for (int i = 0; i < chosen.count; ++i) {
        const SpotLightData& s =
            spots[static_cast<std::size_t>(chosen.spots[static_cast<std::size_t>(i)])];
        const SpotNames& n = names[static_cast<std::size_t>(i)];
        program.SetVec3(n.position, s.position);
        program.SetVec3(n.direction, s.direction);
        program.SetVec3(n.color, s.color * s.intensity);
        program.SetFloat(n.range, s.range);
        const float half = std::clamp(s.angleDegrees, 0.0f, 360.0f) * 0.5f;  // 360: a point light
        // A full angle of 60 degrees gives cos 30 = 0.866; 360 gives cos 180 = -1, which no
        // direction's cosine falls below.
        program.SetFloat(n.cosHalfAngle, std::cos(glm::radians(half)));
    }
}

}  // namespace engine
