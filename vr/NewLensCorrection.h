#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"

namespace engine {
template <class T>
class TypeBuilder;
class Material;
class RenderTarget;
}  // namespace engine

namespace vr {

// Sends an eye's image through the radial distortion material that all eyes share.
class NewLensCorrection : public engine::Component {
  public:
    struct ClassWide {
        std::shared_ptr<engine::Material> LensCorrectionMaterial;
        int materialsCreated = 0;
    };

    static void Describe(engine::TypeBuilder<NewLensCorrection>& t);

    float strengthX = 0.55f;  // "_k"
    float strengthY = 0.55f;  // "_kcube"
    float initStrengthX = 0;
    float initStrengthY = 0;
    std::string LensCorrectionShader = "lens_distortion";
    bool useDistortion = true;

    static std::shared_ptr<engine::Material>& SharedMaterial();
    static int MaterialsCreated();

    void OnFirstRun() override;
    bool OnRenderImage(engine::RenderTarget& source, engine::RenderTarget& destination) override;
    // Without distortion the eye's picture goes to the screen as drawn.
    bool WantsRenderImage() const override { return useDistortion; }

  private:
    void CreateMaterial();
};

}  // namespace vr
