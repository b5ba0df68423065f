#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/render/CameraView.h"
#include "engine/render/DrawSource.h"
#include "engine/render/GlContext.h"
#include "engine/render/Image.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderTarget.h"

namespace engine {

class Runtime;
class Camera;
class Component;
class Renderer;
class Light;
class Material;
class Mesh;
class Texture;
class ShaderLibrary;
class ShaderProgram;

// What one camera drew in the last frame (kept for every backend, the null one included).
struct CameraFrameStats {
    const Camera* camera = nullptr;
    glm::ivec4 pixelRect{0};
    std::vector<const Renderer*> drawn;  // in draw order
    int sourceDraws = 0;                 // draw calls made by draw sources
    bool postProcessed = false;          // went through the post-render image step
};

struct FrameStats {
    long frame = 0;
    std::vector<CameraFrameStats> cameras;  // in draw order
    int overlayDraws = 0;                   // draw calls of the overlay stage
    int drawCalls = 0;                      // all draw calls of the frame
    long triangles = 0;                     // triangles drawn by meshes (GPU backends only)
    int imagePasses = 0;                    // full-screen or grid passes of the image steps
    int shadowDraws = 0;                    // casters drawn into the main light's shadow
};

// Draws the enabled cameras of a run by depth in FramePhase::Render: walks each camera's
// scene (view, target, lights, culling and sorting, renderers, draw sources, image steps)
// and hands the draws to its RenderDevice. The device starts as the null one (scene logic
// runs, nothing is drawn); choose a GL one before loading assets that need the GPU
// (textures).
class RenderSystem {
  public:
    explicit RenderSystem(Runtime& runtime);
    ~RenderSystem();
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // An offscreen OpenGL ES context of width x height; also sets the runtime's screen size.
    Status UseHeadless(int width, int height);
    Status UseWindow(const GlContext::WindowOptions& options);
    void UseNull();
    RenderBackend Backend() const { return device_->Kind(); }
    bool HasGpu() const { return Backend() != RenderBackend::kNull; }
    GlContext* Context() { return device_->Context(); }
    RenderDevice& Device() { return *device_; }

    // Draws every enabled camera now (the frame hook calls this).
    void RenderFrame();
    // Swap buffers after each frame (window); off leaves presenting to the caller.
    void SetPresentEachFrame(bool on) { presentEachFrame_ = on; }

    // The screen as drawn by the last frame, top row first; empty without a GPU.
    Image ReadFrame() const;
    // Writes the screen to a PNG file.
    Status CaptureFrame(const std::string& path) const;
    // Reads of the screen that finish a frame or more later (FrameCapture uses them): Start
    // gives the size it reads; Finish hands over the oldest read, false when none is ready
    // (or, with `wait`, none is left).
    Status StartFrameRead(std::uint64_t tag, int& width, int& height);
    bool FinishFrameRead(Image& out, std::uint64_t& tag, bool wait);
    bool FrameReadsFull() const;

    void AddDrawSource(DrawSource* source, DrawStage stage = DrawStage::kInCamera);
    void RemoveDrawSource(DrawSource* source);

    // Copies an image into another, through `material` when given (its shader reads _MainTex);
    // for post-render image steps. Does nothing without a GPU or with an empty target.
    Status Blit(const RenderTarget& source, const RenderTarget& destination,
                const Material* material = nullptr);

    const FrameStats& LastFrame() const { return stats_; }
    ShaderLibrary& Shaders();

    // Registration by the components themselves (enabled and active ones only).
    void Register(Camera* camera);
    void Unregister(Camera* camera);
    void Register(Renderer* renderer);
    void Unregister(Renderer* renderer);
    void Register(Light* light);
    void Unregister(Light* light);
    const std::vector<Camera*>& Cameras() const { return cameras_; }
    const std::vector<Renderer*>& Renderers() const { return renderers_; }
    const std::vector<Light*>& Lights() const { return lights_; }

    // Used by CameraView.
    void Draw(const CameraView& view, const std::shared_ptr<const Mesh>* shared,
              const Mesh* streamed, const Material& material, const Mat4& model,
              const Texture* mainTexture, bool twoSided);

  private:
    struct Source {
        DrawSource* source;
        DrawStage stage;
    };
    struct Sorted {
        float depth;  // along the camera's view
        int order;    // of registration, for ties
        Renderer* renderer;
        Vec3 centre;
        float radius;
    };

    // One camera, step by step.
    void RenderCamera(Camera& camera, CameraFrameStats& stats);
    CameraView MakeView(Camera& camera) const;
    void CollectImageSteps(Camera& camera);
    // Binds where the camera draws (its offscreen image when a step wants one, else its
    // viewport of the screen) and clears it as the camera asks; the offscreen image or null.
    RenderTarget* BeginTarget(Camera& camera, const glm::ivec4& rect, bool offscreen);
    // Renderers in the mask, within their layer's distance and in view: opaque ones near to
    // far (so depth rejects hidden pixels early), then the blended ones far to near.
    void CullAndSort(Camera& camera, const CameraView& view);
    void DrawRenderers(const CameraView& view, CameraFrameStats& stats);
    // `source` is the camera's picture, or null when it drew on the screen (the steps then
    // run with empty images).
    void RunImageSteps(Camera& camera, const glm::ivec4& rect, RenderTarget* source,
                       std::span<Component* const> steps);
    // The held-back steps of the camera before (see `pending_`), if any.
    void RunPendingSteps();
    void RunSources(DrawStage stage, const CameraView& view, int& draws);
    // The main light's shadow for the frame's cameras, when the settings ask for it.
    void RenderShadows();
    void DropGpu();
    // Takes a new context: a GL device, the GL log and the screen size follow it.
    Status AdoptContext(std::unique_ptr<GlContext> context, RenderBackend backend);

    Runtime& runtime_;
    int hookId_ = 0;
    bool presentEachFrame_ = true;
    std::unique_ptr<RenderDevice> device_;  // never null
    std::vector<Camera*> cameras_;
    std::vector<Renderer*> renderers_;
    std::vector<Light*> lights_;
    std::vector<Source> sources_;
    FrameStats stats_;
    int* drawCounter_ = nullptr;
    // Kept between frames so a steady frame allocates nothing.
    std::vector<Camera*> order_;
    std::vector<Source> sourceList_;
    std::vector<Component*> imageSteps_;
    std::vector<Sorted> opaque_;
    std::vector<Sorted> blended_;
    std::vector<Renderer*> casters_;
    const Camera* composing_ = nullptr;  // a camera that lays its picture over the screen
    // A camera's image steps are held back until the next camera has drawn into an image of
    // its own, so the two eyes' lens steps draw on the screen one after the other: a tiled
    // renderer (the software one) takes the screen in and out once, not once per eye.
    struct PendingSteps {
        Camera* camera = nullptr;
        glm::ivec4 rect{0};
        RenderTarget* source = nullptr;
        std::vector<Component*> steps;
    };
    PendingSteps pending_;
};

}  // namespace engine
