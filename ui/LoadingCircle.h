#pragma once

#include "engine/canvas/UiImage.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeBuilder.h"

namespace ui {

// The start scene's spinner: turns at 200 degrees per second while its arc grows and shrinks.
class LoadingCircle : public engine::Component {
  public:
    static constexpr float kDegreesPerSecond = -200.0f;

    static void Describe(engine::TypeBuilder<LoadingCircle>& t);

    engine::Ref<engine::UiImage> CircleImage;

    static float FillAt(double seconds);
    void OnUpdate() override;
};

}  // namespace ui
