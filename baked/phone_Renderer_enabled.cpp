/*
 * Turns x of a table vec4 into an on/off flag for a Renderer, where exactly 0.5 still counts as
 * off.
 */
#include "baked/phone_Renderer_enabled.h"

namespace baked {

void phone_Renderer_enabled::Describe(engine::TypeBuilder<phone_Renderer_enabled>& t) {
    DescribeTrack(t);
}

bool phone_Renderer_enabled::FromTable(const glm::vec4& v) const { return v.x > 0.5f; }

bool phone_Renderer_enabled::Blend(const bool& a, const bool& b, float f) const {
    (void)b;
    (void)f;
    // With a = true and b = false, even f = 0.9 gives true.
    return a;
}

void phone_Renderer_enabled::Write(engine::Renderer& target, const bool& value) {
    target.SetEnabled(value);
}

}  // namespace baked
