#pragma once

#include <cstdint>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Result.h"
#include "engine/core/Status.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTarget.h"

namespace engine {

class CameraView;
class GlContext;
class Light;
class Material;
class Mesh;
class ShaderLibrary;
class Texture;
class Screen;
enum class CameraClear;

enum class RenderBackend { kNull, kHeadless, kWindow };

// One draw as the scene asks for it: a kept mesh (`shared`) or one rebuilt for this draw
// (`streamed`).
struct DrawRequest {
    const std::shared_ptr<const Mesh>* shared = nullptr;
    const Mesh* streamed = nullptr;
    const Material* material = nullptr;
    Mat4 model{1.0f};
    const Texture* mainTexture = nullptr;
    bool twoSided = false;
};

// What RenderSystem draws with. The system walks the scene (cameras, culling, sorting, image
// steps, stats) the same way for every backend; the device turns that into pixels, or, for
// the null device, into nothing.
class RenderDevice {
  public:
    virtual ~RenderDevice() = default;

    virtual RenderBackend Kind() const = 0;
    virtual GlContext* Context() { return nullptr; }
    virtual ShaderLibrary& Shaders() = 0;

    // A new frame: the screen sized as `screen` asks (a window sets `screen` to its own size
    // instead) and cleared to black.
    virtual void BeginFrame(Screen& screen) = 0;
    // After the cameras: the whole screen without depth, for the overlay stage.
    virtual void BeginOverlay() = 0;
    // Shows the frame when `present` (window); else presenting is left to the caller.
    virtual void EndFrame(bool present) = 0;

    // Binds where a camera draws, `image` (from AcquireImage) or, when null, the rectangle of
    // the screen, and clears it as `clear` says, with `colour` for a solid or sky clear.
    virtual void BeginCamera(CameraClear clear, const Color& colour, const glm::ivec4& rect,
                             RenderTarget* image) = 0;
    // The scene's lights for a camera at `viewer`; until told otherwise, draws are lit by
    // the ones nearest it.
    virtual void SetLights(const std::vector<Light*>& lights, const Vec3& ambient,
                           const Vec3& viewer) = 0;
    // The camera's drawing is done: a multisampled picture is resolved into its image.
    virtual void EndCamera() {}
    virtual void UseLightsNearest(const Vec3& point) = 0;
    // The lights whose reach touches a bounding sphere.
    virtual void UseLightsReaching(const Vec3& centre, float radius) = 0;
    // The triangles drawn (0 when the draw failed or there is nothing to draw on). In the
    // shadow pass (view.ShadowPass()) only the depth of casters is drawn.
    virtual long Draw(const CameraView& view, const DrawRequest& request) = 0;

    // The main light's shadow for this frame, drawn before the cameras: BeginShadows binds a
    // square depth map of `size` texels cleared for casters seen through `lightViewProjection`
    // (false, once logged, when it cannot be had); after the casters' draws, EndShadows lets
    // the lit draws of the cameras read it. A frame without BeginShadows has no shadow.
    virtual bool BeginShadows(const Mat4& lightViewProjection, int size) {
        (void)lightViewProjection;
        (void)size;
        return false;
    }
    virtual void EndShadows() {}
    virtual void NoShadows() {}
    // Whether a material draws lit, so it can cast the main light's shadow.
    virtual bool CastsShadow(const Material& material) {
        (void)material;
        return false;
    }

    // Images for cameras whose picture goes through steps, and for the steps between it and
    // the screen; all are taken back by ReleaseImages.
    virtual Result<RenderTarget*> AcquireImage(int width, int height) = 0;
    virtual void ReleaseImages() = 0;
    // The screen's rectangle as a target a step can write.
    virtual RenderTarget ScreenView(const glm::ivec4& rect) const = 0;
    // Copies `source` into `destination` through `material` (the plain copy when null);
    // `over` lays a premultiplied picture over what is there.
    virtual Status Blit(const RenderTarget& source, const RenderTarget& destination,
                        const Material* material, bool over) = 0;
    // Back to drawing on the screen after the image steps.
    virtual void BindScreen() = 0;

    // The screen as drawn by the last frame, top row first; empty without pixels.
    virtual Image ReadFrame() = 0;
    virtual Status StartFrameRead(std::uint64_t tag, int& width, int& height) = 0;
    virtual bool FinishFrameRead(Image& out, std::uint64_t& tag, bool wait) = 0;
    virtual bool FrameReadsFull() const = 0;
};

}  // namespace engine
