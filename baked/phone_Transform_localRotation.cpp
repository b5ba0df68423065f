/*
 * Hands the four components of a table vec4 on in x, y, z, w order as a quaternion, blends two
 * along the arc, and sets the result relative to the parent.
 */
#include "baked/phone_Transform_localRotation.h"

namespace baked {

void phone_Transform_localRotation::Describe(
    engine::TypeBuilder<phone_Transform_localRotation>& t) {
    DescribeTrack(t);
}

engine::Quat phone_Transform_localRotation::FromTable(const glm::vec4& v) const {
    return engine::Math::MakeQuat(v.x, v.y, v.z, v.w);
}

engine::Quat phone_Transform_localRotation::Blend(const engine::Quat& a, const engine::Quat& b,
                                                  float f) const {
    // Halfway between 0 and 90 degrees about one axis is 45 degrees.
    return engine::Math::Slerp(a, b, f);
}

void phone_Transform_localRotation::Write(engine::Transform& target, const engine::Quat& value) {
    target.SetLocalRotation(value);
}

}  // namespace baked
