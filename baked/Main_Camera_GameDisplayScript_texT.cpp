/*
 * Takes x of a table vec4 as the picture's fade, mixes two such values linearly, and stores the
 * result in GameDisplayScript::texT, the alpha OnGui draws with.
 */
#include "baked/Main_Camera_GameDisplayScript_texT.h"

namespace baked {

void Main_Camera_GameDisplayScript_texT::Describe(
    engine::TypeBuilder<Main_Camera_GameDisplayScript_texT>& t) {
    DescribeTrack(t);
}

float Main_Camera_GameDisplayScript_texT::FromTable(const glm::vec4& v) const { return v.x; }

float Main_Camera_GameDisplayScript_texT::Blend(const float& a, const float& b, float f) const {
    return engine::Math::Lerp(a, b, f);
}

void Main_Camera_GameDisplayScript_texT::Write(GameDisplayScript& target, const float& value) {
    target.texT = value;
}

}  // namespace baked
