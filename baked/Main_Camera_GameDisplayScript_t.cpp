/*
 * Takes x of a table vec4 as the tint blend, mixes two such values linearly, and stores the result
 * in GameDisplayScript::t, which OnGui reads.
 */
#include "baked/Main_Camera_GameDisplayScript_t.h"

namespace baked {

void Main_Camera_GameDisplayScript_t::Describe(
    engine::TypeBuilder<Main_Camera_GameDisplayScript_t>& t) {
    DescribeTrack(t);
}

float Main_Camera_GameDisplayScript_t::FromTable(const glm::vec4& v) const { return v.x; }

float Main_Camera_GameDisplayScript_t::Blend(const float& a, const float& b, float f) const {
    return engine::Math::Lerp(a, b, f);
}

void Main_Camera_GameDisplayScript_t::Write(GameDisplayScript& target, const float& value) {
    target.t = value;
}

}  // namespace baked
