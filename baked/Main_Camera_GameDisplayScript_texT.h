#pragma once

#include "baked/BakedTrack.h"
#include "baked/GameDisplayScript.h"
#include "engine/core/Math.h"

namespace baked {

// Baked track: the picture fade `texT` of the camera's display overlay.
class Main_Camera_GameDisplayScript_texT : public BakedTrack<float, GameDisplayScript> {
  public:
    static void Describe(engine::TypeBuilder<Main_Camera_GameDisplayScript_texT>& t);

  protected:
    const char* TrackName() const override { return "Main_Camera_GameDisplayScript_texT"; }
    float FromTable(const glm::vec4& v) const override;
    float Blend(const float& a, const float& b, float f) const override;
    void Write(GameDisplayScript& target, const float& value) override;
};

}  // namespace baked
