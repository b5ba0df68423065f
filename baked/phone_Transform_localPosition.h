/*
 * Declares the track that moves the phone: a table vec4 becomes a Vec3, two of them are blended,
 * and the result is written to a Transform.
 */
#pragma once

#include "baked/BakedTrack.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace baked {

// Baked track: the phone's local position, blended linearly.
class phone_Transform_localPosition : public BakedTrack<engine::Vec3, engine::Transform> {
  public:
    static void Describe(engine::TypeBuilder<phone_Transform_localPosition>& t);

  protected:
    const char* TrackName() const override { return "phone_Transform_localPosition"; }
    engine::Vec3 FromTable(const glm::vec4& v) const override;
    engine::Vec3 Blend(const engine::Vec3& a, const engine::Vec3& b, float f) const override;
    void Write(engine::Transform& target, const engine::Vec3& value) override;
    // Targets the Transform of the object this track sits on; the pointer is borrowed, not owned.
    engine::Transform* FindComp() override { return &Owner().GetTransform(); }
};

}  // namespace baked
