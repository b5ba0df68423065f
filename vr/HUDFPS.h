#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/LayerMask.h"
#include "engine/imgui/GuiTypes.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace vr {

// A frame-rate label in the lower-left corner, plus two operations for scene buttons and
// cues: a camera-mask switch and a scene load.
class HUDFPS : public engine::Component {
  public:
    static constexpr float kMaskDelaySeconds = 0.08f;
    static constexpr const char* kAdapterScene = "Adapter";

    static void Describe(engine::TypeBuilder<HUDFPS>& t);

    engine::GuiRect startRect;
    bool updateColor = true;
    bool allowDrag = true;
    float frequency = 0.5f;
    int nbDecimal = 1;
    float accum = 0.0f;
    int frames = 0;
    std::string sFPS;
    engine::GuiStyle style;
    engine::LayerMask withOutWater;
    engine::LayerMask all;

    void mask(int a);
    void camOn();
    void MaskAll();
    engine::Sequence FPS();
    // The label text for a rate, with `decimals` clamped to 0..10.
    static std::string Format(float fps, int decimals);

    void OnFirstRun() override;
    void OnUpdate() override;
    void OnGui() override;
};

}  // namespace vr
