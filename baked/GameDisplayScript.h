#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
template <class T>
class TypeBuilder;
class Material;
class Texture;
}  // namespace engine

namespace baked {

// The phone intro's display overlay: tints a material between two colours by `t` and fades
// a full-screen calibration picture in by `texT`. Both blend values come from baked tracks.
class GameDisplayScript : public engine::Component {
  public:
    static constexpr float kDrawThreshold = 0.01f;

    static void Describe(engine::TypeBuilder<GameDisplayScript>& t);

    std::shared_ptr<engine::Material> mat;
    engine::Color color1{0.0f, 0.0f, 0.0f, 1.0f};
    engine::Color color2{1.0f, 1.0f, 1.0f, 1.0f};
    float t = 0.0f;
    std::shared_ptr<const engine::Texture> calibratingTex;
    float texT = 0.0f;

    // "_Color" of `mat` = colour1 blended to colour2 by `t`.
    void TintUpdate();

    void OnFirstRun() override;
    void OnGui() override;
};

}  // namespace baked
