#pragma once

#include <memory>

#include "engine/canvas/Graphic.h"

namespace engine {

// A sprite (or plain colour) in the rectangle: whole, or filled part-way along a direction or
// round the centre. Scene data names it "Image" (engine::Image is the render module's pixels).
class UiImage : public Graphic {
  public:
    enum class Type { kSimple = 0, kFilled = 1 };
    enum class FillMethod { kHorizontal = 0, kVertical = 1, kRadial360 = 4 };
    // Fill origins: horizontal 0 left, 1 right; vertical 0 bottom, 1 top;
    // radial 0 bottom, 1 right, 2 top, 3 left.
    static void Describe(TypeBuilder<UiImage>& t);

    std::shared_ptr<const Texture> sprite;
    Type type = Type::kSimple;
    FillMethod fillMethod = FillMethod::kRadial360;
    int fillOrigin = 0;
    bool fillClockwise = true;

    float FillAmount() const { return fillAmount_; }
    // Kept within 0..1.
    void SetFillAmount(float amount);

    void PopulateMesh(Mesh& mesh) const override;
    std::shared_ptr<const Texture> MainTexture() const override { return sprite; }

  private:
    void AddLinearFill(Mesh& mesh, Vec2 min, Vec2 max, Color c) const;
    void AddRadialFill(Mesh& mesh, Vec2 min, Vec2 max, Color c) const;

    float fillAmount_ = 1.0f;
};

}  // namespace engine
