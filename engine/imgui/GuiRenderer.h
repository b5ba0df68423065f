#pragma once

#include <map>
#include <memory>

#include "engine/render/DrawSource.h"
#include "engine/render/Material.h"

namespace engine {

class Gui;
class Font;
class Texture;

// Draws the last finished GUI pass over the whole screen, after every camera. The GUI pass
// comes after the cameras in a frame, so what it records shows in the next frame's image.
class GuiRenderer : public DrawSource {
  public:
    explicit GuiRenderer(Gui& gui);
    ~GuiRenderer() override;

    void Draw(const CameraView& view) override;
    int DrawOrder() const override { return 1000; }  // over screen canvases

  private:
    const Texture* AtlasFor(const Font* font);

    Gui& gui_;
    Material material_;
    std::shared_ptr<Texture> white_;
    std::map<const Font*, std::unique_ptr<Texture>> atlases_;
    bool gpuFailed_ = false;
};

}  // namespace engine
