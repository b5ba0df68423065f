/*
 * Takes x, y and z of a table vec4 as the camera's position and drops w, mixes two positions in a
 * straight line, and sets the result relative to the parent.
 */
#include "baked/Main_Camera_Transform_localPosition.h"

namespace baked {

void Main_Camera_Transform_localPosition::Describe(
    engine::TypeBuilder<Main_Camera_Transform_localPosition>& t) {
    DescribeTrack(t);
}

engine::Vec3 Main_Camera_Transform_localPosition::FromTable(const glm::vec4& v) const {
    return engine::Vec3(v.x, v.y, v.z);
}

engine::Vec3 Main_Camera_Transform_localPosition::Blend(const engine::Vec3& a,
                                                        const engine::Vec3& b, float f) const {
    // Halfway, f = 0.5, between (0, 0, 0) and (2, 4, 6) is (1, 2, 3).
    return engine::Math::Lerp(a, b, f);
}

void Main_Camera_Transform_localPosition::Write(engine::Transform& target,
                                                const engine::Vec3& value) {
    target.SetLocalPosition(value);
}

}  // namespace baked
