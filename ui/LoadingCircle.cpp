/*
 * Each update turns the object about its z axis in proportion to the frame time and sets the
 * image's fill from a sine of the running time.
 */
#include "ui/LoadingCircle.h"

#include <cmath>

#include "engine/core/Runtime.h"

namespace ui {

void LoadingCircle::Describe(engine::TypeBuilder<LoadingCircle>& t) {
    t.Field("CircleImage", &LoadingCircle::CircleImage);
}

float LoadingCircle::FillAt(double seconds) {
    // Maps the sine's -1 to 1 onto 0 to 1: 0 seconds gives 0.5, and about 1.57 seconds gives a
    // full circle.
    return static_cast<float>(0.5 + 0.5 * std::sin(seconds));
}

void LoadingCircle::OnUpdate() {
    const engine::Time& time = GetRuntime().GetTime();
    GetTransform().Rotate(engine::Vec3(0.0f, 0.0f, kDegreesPerSecond * time.deltaTime));
    if (engine::UiImage* circle = CircleImage.Get()) circle->SetFillAmount(FillAt(time.time));
}

}  // namespace ui
