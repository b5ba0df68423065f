#pragma once

#include "baked/BakedTrack.h"
#include "engine/core/Math.h"
#include "engine/render/Renderer.h"

namespace baked {

// Baked track: the phone's visibility: no blend, the lower frame wins.
class phone_Renderer_enabled : public BakedTrack<bool, engine::Renderer> {
  public:
    static void Describe(engine::TypeBuilder<phone_Renderer_enabled>& t);

  protected:
    const char* TrackName() const override { return "phone_Renderer_enabled"; }
    bool FromTable(const glm::vec4& v) const override;
    bool Blend(const bool& a, const bool& b, float f) const override;
    void Write(engine::Renderer& target, const bool& value) override;
};

}  // namespace baked
