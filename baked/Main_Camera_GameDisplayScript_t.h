#pragma once

#include "baked/BakedTrack.h"
#include "baked/GameDisplayScript.h"
#include "engine/core/Math.h"

namespace baked {

// Baked track: the tint blend `t` of the camera's display overlay.
class Main_Camera_GameDisplayScript_t : public BakedTrack<float, GameDisplayScript> {
  public:
    static void Describe(engine::TypeBuilder<Main_Camera_GameDisplayScript_t>& t);

  protected:
    const char* TrackName() const override { return "Main_Camera_GameDisplayScript_t"; }
    float FromTable(const glm::vec4& v) const override;
    float Blend(const float& a, const float& b, float f) const override;
    void Write(GameDisplayScript& target, const float& value) override;
};

}  // namespace baked
