/*
 * Declares the track that turns the phone: a table vec4 becomes a Quat, two of them are blended,
 * and the result is written to a Transform.
 */
#pragma once

#include "baked/BakedTrack.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace baked {

// Baked track: the phone's local rotation, blended spherically.
class phone_Transform_localRotation : public BakedTrack<engine::Quat, engine::Transform> {
  public:
    static void Describe(engine::TypeBuilder<phone_Transform_localRotation>& t);

  protected:
    const char* TrackName() const override { return "phone_Transform_localRotation"; }
    engine::Quat FromTable(const glm::vec4& v) const override;
    engine::Quat Blend(const engine::Quat& a, const engine::Quat& b, float f) const override;
    void Write(engine::Transform& target, const engine::Quat& value) override;
    // Targets the Transform of the object this track sits on; the pointer is borrowed, not owned.
    engine::Transform* FindComp() override { return &Owner().GetTransform(); }
};

}  // namespace baked
