#pragma once

#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/CameraView.h"
#include "engine/render/DrawSource.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class Canvas;
class CameraView;
class Runtime;

// Draws a run's canvases through the renderer: overlays once over the whole screen after
// every camera, world-space canvases inside each camera whose mask holds their layer. Made
// when the first canvas is enabled.
class CanvasDrawSource {
  public:
    explicit CanvasDrawSource(Runtime& runtime);
    ~CanvasDrawSource();
    CanvasDrawSource(const CanvasDrawSource&) = delete;
    CanvasDrawSource& operator=(const CanvasDrawSource&) = delete;

    // Canvases call it when enabled; destroyed ones drop out by themselves.
    void Track(Canvas* canvas);
    // One canvas's graphics in draw order into the view.
    void DrawCanvas(Canvas& canvas, const CameraView& view);

  private:
    struct Stage : DrawSource {
        Stage(CanvasDrawSource& owner, bool overlay) : owner(owner), overlay(overlay) {}
        void Draw(const CameraView& view) override;
        int DrawOrder() const override { return 100; }
        CanvasDrawSource& owner;
        bool overlay;
    };
    void DrawStage(const CameraView& view, bool overlay);

    Runtime& runtime_;
    Material material_;
    std::vector<Ref<Canvas>> tracked_;  // in the order they were first enabled
    // Kept between frames so drawing a steady UI allocates nothing.
    std::vector<Canvas*> canvases_;
    std::vector<QuadVertex> corners_;
    Mesh mesh_;
    Stage inCamera_;
    Stage overlay_;
};

}  // namespace engine
