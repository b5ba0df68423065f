/*
 * Answers each RenderDevice call with a neutral result, so RenderSystem can run the same frame
 * path with or without a GPU. Draws and state changes do nothing, while asking for an image or
 * starting a frame read returns a failure the caller has to handle.
 */
#pragma once

#include "engine/render/RenderDevice.h"
#include "engine/render/ShaderLibrary.h"

namespace engine {

// Draws nothing, so scene logic runs without a GPU (tests, servers, drift runs).
class NullRenderDevice : public RenderDevice {
  public:
    RenderBackend Kind() const override { return RenderBackend::kNull; }
    ShaderLibrary& Shaders() override { return shaders_; }

    void BeginFrame(Screen&) override {}
    void BeginOverlay() override {}
    void EndFrame(bool) override {}

    void BeginCamera(CameraClear, const Color&, const glm::ivec4&, RenderTarget*) override {}
    void SetLights(const std::vector<Light*>&, const Vec3&, const Vec3&) override {}
    void UseLightsNearest(const Vec3&) override {}
    void UseLightsReaching(const Vec3&, float) override {}
    long Draw(const CameraView&, const DrawRequest&) override { return 0; }

    Result<RenderTarget*> AcquireImage(int, int) override;
    void ReleaseImages() override {}
    RenderTarget ScreenView(const glm::ivec4&) const override { return RenderTarget(); }
    // Reports success, so a caller that checks the status does not treat the skipped copy as an
    // error.
    Status Blit(const RenderTarget&, const RenderTarget&, const Material*, bool) override {
        return Status::Success();
    }
    void BindScreen() override {}

    Image ReadFrame() override { return Image(); }
    Status StartFrameRead(std::uint64_t, int&, int&) override;
    // No read can start here, so none ever finishes, even when the caller asks to wait.
    bool FinishFrameRead(Image&, std::uint64_t&, bool) override { return false; }
    bool FrameReadsFull() const override { return false; }

  private:
    ShaderLibrary shaders_;  // stays empty: nothing is ever built
};

}  // namespace engine
