#pragma once

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Result.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/FrameReadback.h"
#include "engine/render/FullScreenPass.h"
#include "engine/render/GlContext.h"
#include "engine/render/GpuMesh.h"
#include "engine/render/LightSetup.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialBinder.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/ShaderLibrary.h"

namespace engine {

class Runtime;
class ShaderProgram;

// Draws with OpenGL ES 3 in a context of its own (offscreen, or a window). Meshes are
// uploaded on first draw and kept while their owners live; programs are found once per
// material shader name; light uniforms are set only when a program last saw other lights.
class GlRenderDevice : public RenderDevice {
  public:
    // Takes the context; failures are logged through `runtime`'s log.
    static Result<std::unique_ptr<GlRenderDevice>> Create(Runtime& runtime,
                                                          std::unique_ptr<GlContext> context,
                                                          RenderBackend kind);
    ~GlRenderDevice() override;
    GlRenderDevice(const GlRenderDevice&) = delete;
    GlRenderDevice& operator=(const GlRenderDevice&) = delete;

    RenderBackend Kind() const override { return kind_; }
    GlContext* Context() override { return context_.get(); }
    ShaderLibrary& Shaders() override { return shaders_; }

    void BeginFrame(Screen& screen) override;
    void BeginOverlay() override;
    void EndFrame(bool present) override;

    void BeginCamera(CameraClear clear, const Color& colour, const glm::ivec4& rect,
                     RenderTarget* image) override;
    void SetLights(const std::vector<Light*>& lights, const Vec3& ambient,
                   const Vec3& viewer) override;
    void UseLightsNearest(const Vec3& point) override;
    void UseLightsReaching(const Vec3& centre, float radius) override;
    long Draw(const CameraView& view, const DrawRequest& request) override;
    bool BeginShadows(const Mat4& lightViewProjection, int size) override;
    void EndShadows() override;
    void NoShadows() override { shadowOn_ = false; }
    bool CastsShadow(const Material& material) override;

    Result<RenderTarget*> AcquireImage(int width, int height) override;
    void ReleaseImages() override;
    RenderTarget ScreenView(const glm::ivec4& rect) const override;
    Status Blit(const RenderTarget& source, const RenderTarget& destination,
                const Material* material, bool over) override;
    void BindScreen() override;
    void EndCamera() override;

    Image ReadFrame() override;
    Status StartFrameRead(std::uint64_t tag, int& width, int& height) override;
    bool FinishFrameRead(Image& out, std::uint64_t& tag, bool wait) override;
    bool FrameReadsFull() const override { return readback_.Full(); }

  private:
    GlRenderDevice(Runtime& runtime, std::unique_ptr<GlContext> context, RenderBackend kind);

    struct MeshEntry {
        std::weak_ptr<const Mesh> owner;
        GpuMesh mesh;
    };
    struct PooledTarget {
        RenderTarget target;
        bool inUse = false;
        // The multisampled buffers drawn into instead of `target`, resolved into it.
        GLuint msFbo = 0, msColour = 0, msDepth = 0;
        int msSamples = 0;
        ~PooledTarget();
    };
    struct AppliedLights {
        long generation = -1;
        LightSetup::Choice choice;
    };

    // What stands for the screen: the headless framebuffer, or the window's kept picture.
    GLuint ScreenFramebuffer() const;
    // The program a material's shader name stands for; null when it cannot be had.
    ShaderProgram* ProgramFor(const std::string& shaderName, const char* fallback);
    const GpuMesh* MeshFor(const DrawRequest& request);
    // Logs `line` once per `key`.
    void ReportOnce(const std::string& key, const std::string& line);
    // The samples a camera's image gets now (0: drawn into the image itself).
    int Multisamples();
    // Gives `pooled` multisampled buffers of `samples`; false when the context refuses them.
    bool MakeMultisampled(PooledTarget& pooled, int samples);

    // A depth map of `size` a side for the main light's shadow; false (logged once) when the
    // size is not allowed or the context refuses it.
    bool MakeShadowMap(int size);
    // The shadow's uniforms and map for a lit program in use.
    void ApplyShadow(const ShaderProgram& program);

    struct ShadowMap {
        GLuint fbo = 0, depth = 0;
        int size = 0;
        ~ShadowMap();
    };

    // The context goes last: everything above it holds GL objects.
    std::unique_ptr<GlContext> context_;
    Runtime& runtime_;
    RenderBackend kind_;
    ShaderLibrary shaders_;
    MaterialBinder binder_;
    FullScreenPass pass_;
    std::unordered_map<const Mesh*, MeshEntry> meshes_;
    GpuMesh stream_;
    std::vector<std::unique_ptr<PooledTarget>> targets_;
    std::set<std::string> reported_;  // failures already logged
    LightSetup lights_;
    LightSetup::Choice currentLights_;  // for the draws being made now
    long lightsGeneration_ = 0;
    std::unordered_map<const ShaderProgram*, AppliedLights> lightsApplied_;
    std::unordered_map<std::string, ShaderProgram*> programs_;  // by a material's shader name
    int programsGeneration_ = -1;
    Material plain_{BuiltinShaders::kBlit};
    PooledTarget* resolvePending_ = nullptr;  // drawn multisampled, not yet resolved
    int maxSamples_ = -1;                     // what the context offers; -1 until asked
    RenderTarget windowScreen_;               // the window's picture before it is shown
    std::unique_ptr<ShadowMap> shadowMap_;
    bool shadowOn_ = false;    // the lit draws of this frame read the map
    Mat4 shadowMatrix_{1.0f};  // world to the map's 0..1 texture space and depth
    int refusedShadowSize_ = 0;
    FrameReadback readback_;
};

}  // namespace engine
