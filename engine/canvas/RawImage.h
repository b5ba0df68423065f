#pragma once

#include <memory>

#include "engine/canvas/Graphic.h"

namespace engine {

// A texture (or plain colour) stretched over the rectangle, showing `uvRect` of it.
class RawImage : public Graphic {
  public:
    static void Describe(TypeBuilder<RawImage>& t);

    std::shared_ptr<const Texture> texture;
    Vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};  // x, y, w, h

    void PopulateMesh(Mesh& mesh) const override;
    std::shared_ptr<const Texture> MainTexture() const override { return texture; }
};

}  // namespace engine
