#pragma once

namespace engine {

class CameraView;

// Where a draw source runs: inside every camera that draws (after its renderers, before its
// post-render image step), or once per frame over the whole screen after all cameras.
enum class DrawStage { kInCamera, kOverlay };

// Something other than a renderer that draws (particles, canvases, immediate GUI). Register
// with RenderSystem::AddDrawSource and remove before it goes away.
class DrawSource {
  public:
    virtual ~DrawSource() = default;
    virtual void Draw(const CameraView& view) = 0;
    // Within a stage, lower orders draw first.
    virtual int DrawOrder() const { return 0; }
};

}  // namespace engine
