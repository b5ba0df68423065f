#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "engine/core/AssetStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/Camera.h"
#include "engine/render/FrameReadback.h"
#include "engine/render/FullScreenPass.h"
#include "engine/render/GlErrors.h"
#include "engine/render/GpuMesh.h"
#include "engine/render/Light.h"
#include "engine/render/LightSetup.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialBinder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/PngWriter.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/render/ShaderNames.h"

namespace engine {

struct RenderSystem::Gpu {
    ShaderLibrary shaders;
    MaterialBinder binder;
    FullScreenPass pass;
    struct MeshEntry {
        std::weak_ptr<const Mesh> owner;
        GpuMesh mesh;
    };
    std::unordered_map<const Mesh*, MeshEntry> meshes;
    GpuMesh stream;
    struct PooledTarget {
        RenderTarget target;
        bool inUse = false;
    };
    std::vector<std::unique_ptr<PooledTarget>> targets;
    std::set<std::string> reported;  // failures already logged
    LightSetup lights;
    LightSetup::Choice currentLights;  // for the draws being made now
    long lightsGeneration = 0;
    struct AppliedLights {
        long generation = -1;
        LightSetup::Choice choice;
    };
    std::unordered_map<const ShaderProgram*, AppliedLights> lightsApplied;
    std::unordered_map<std::string, ShaderProgram*> programs;  // by a material's shader name
    int programsGeneration = -1;
    const ShaderProgram* lastProgram = nullptr;
    Material plain{BuiltinShaders::kBlit};
    RenderTarget windowScreen;  // the window backend's picture before it is shown
    FrameReadback readback;

    RenderTarget* Acquire(int width, int height, std::string& error) {
        for (auto& t : targets)
            if (!t->inUse && t->target.Width() == width && t->target.Height() == height) {
                t->inUse = true;
                return &t->target;
            }
        auto made = RenderTarget::Create(width, height, true);
        if (!made) {
            error = made.Error();
            return nullptr;
        }
        targets.push_back(std::make_unique<PooledTarget>());
        targets.back()->target = made.TakeValue();
        targets.back()->inUse = true;
        // Keep the pool small when viewports change size.
        if (targets.size() > 8) {
            auto it = std::find_if(targets.begin(), targets.end(),
                                   [](const auto& t) { return !t->inUse; });
            if (it != targets.end()) targets.erase(it);
        }
        return &targets.back()->target;
    }
    void ReleaseAll() {
        for (auto& t : targets) t->inUse = false;
    }
};

namespace {

bool IsPostImageCandidate(Component& c) {
    return c.Enabled() && !dynamic_cast<Camera*>(&c) && !dynamic_cast<Transform*>(&c) &&
           !dynamic_cast<Renderer*>(&c) && !dynamic_cast<Light*>(&c) &&
           !dynamic_cast<MeshFilter*>(&c);
}

// A stable insertion sort: the lists are short, and std::stable_sort takes a heap buffer on
// every call.
template <class T, class Less>
void SortInPlace(std::vector<T>& list, Less less) {
    for (std::size_t i = 1; i < list.size(); ++i) {
        T item = list[i];
        std::size_t j = i;
        for (; j > 0 && less(item, list[j - 1]); --j) list[j] = list[j - 1];
        list[j] = item;
    }
}

template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
template <class T>
void RemoveFrom(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

RenderSystem::RenderSystem(Runtime& runtime) : runtime_(runtime) {
    hookId_ = runtime_.AddFrameHook(FramePhase::Render, [this] { RenderFrame(); });
}

RenderSystem::~RenderSystem() {
    runtime_.RemoveFrameHook(hookId_);
    // Textures held by cached assets go while their context is still current.
    if (context_ && context_->MakeCurrent()) runtime_.Assets().ClearCache();
    DropGpu();
}

void RenderSystem::DropGpu() {
    if (context_) context_->MakeCurrent();
    gpu_.reset();
    context_.reset();
    if (backend_ != RenderBackend::kNull) gl::SetLogSink({});
    backend_ = RenderBackend::kNull;
}

RenderStatus RenderSystem::UseHeadless(int width, int height) {
    if (width <= 0 || height <= 0)
        return RenderStatus::Failure("headless size must be positive, got " +
                                     std::to_string(width) + "x" + std::to_string(height));
    DropGpu();
    auto made = GlContext::CreateHeadless(width, height);
    if (!made) return RenderStatus::Failure(made.Error());
    return AdoptContext(made.TakeValue(), RenderBackend::kHeadless);
}

RenderStatus RenderSystem::UseWindow(const GlContext::WindowOptions& options) {
    DropGpu();
    auto made = GlContext::CreateWindow(options);
    if (!made) return RenderStatus::Failure(made.Error());
    return AdoptContext(made.TakeValue(), RenderBackend::kWindow);
}

RenderStatus RenderSystem::AdoptContext(std::unique_ptr<GlContext> context, RenderBackend backend) {
    context_ = std::move(context);
    backend_ = backend;
    auto binder = MaterialBinder::Create();
    auto pass = FullScreenPass::Create();
    if (!binder || !pass) {
        std::string error = !binder ? binder.Error() : pass.Error();
        DropGpu();
        return RenderStatus::Failure(error);
    }
    gpu_ = std::make_unique<Gpu>();
    gpu_->binder = binder.TakeValue();
    gpu_->pass = pass.TakeValue();
    Runtime* rt = &runtime_;
    gl::SetLogSink([rt](const std::string& line) { rt->GetLog().Warning("render: " + line); });
    runtime_.GetScreen().width = context_->Width();
    runtime_.GetScreen().height = context_->Height();
    return RenderStatus::Success();
}

void RenderSystem::UseNull() { DropGpu(); }

GLuint RenderSystem::ScreenFramebuffer() const {
    if (backend_ == RenderBackend::kWindow && gpu_ && gpu_->windowScreen.Valid())
        return gpu_->windowScreen.Framebuffer();
    return context_ ? context_->DefaultFramebuffer() : 0;
}

void RenderSystem::BindScreen() const {
    if (backend_ == RenderBackend::kWindow && gpu_ && gpu_->windowScreen.Valid()) {
        gpu_->windowScreen.Bind();
    } else if (context_) {
        context_->BindDefaultFramebuffer();
    }
}

ShaderLibrary& RenderSystem::Shaders() {
    static ShaderLibrary none;  // without a GPU nothing is ever built
    return gpu_ ? gpu_->shaders : none;
}

void RenderSystem::Register(Camera* camera) { AddOnce(cameras_, camera); }
void RenderSystem::Unregister(Camera* camera) { RemoveFrom(cameras_, camera); }
void RenderSystem::Register(Renderer* renderer) { AddOnce(renderers_, renderer); }
void RenderSystem::Unregister(Renderer* renderer) { RemoveFrom(renderers_, renderer); }
void RenderSystem::Register(Light* light) { AddOnce(lights_, light); }
void RenderSystem::Unregister(Light* light) { RemoveFrom(lights_, light); }

void RenderSystem::AddDrawSource(DrawSource* source, DrawStage stage) {
    if (!source) return;
    RemoveDrawSource(source);
    sources_.push_back({source, stage});
}

void RenderSystem::RemoveDrawSource(DrawSource* source) {
    sources_.erase(std::remove_if(sources_.begin(), sources_.end(),
                                  [source](const Source& s) { return s.source == source; }),
                   sources_.end());
}

void RenderSystem::RunSources(DrawStage stage, const CameraView& view, int& draws) {
    std::vector<Source>& list = sourceList_;
    list.clear();
    for (const Source& s : sources_)
        if (s.stage == stage) list.push_back(s);
    SortInPlace(list, [](const Source& a, const Source& b) {
        return a.source->DrawOrder() < b.source->DrawOrder();
    });
    int* previous = drawCounter_;
    drawCounter_ = &draws;
    if (gpu_) gpu_->currentLights = gpu_->lights.Nearest(view.position);
    for (const Source& s : list) {
        // A source may remove another while drawing.
        bool still = std::any_of(sources_.begin(), sources_.end(),
                                 [&](const Source& x) { return x.source == s.source; });
        if (still) s.source->Draw(view);
    }
    drawCounter_ = previous;
}

void RenderSystem::RenderFrame() {
    stats_.frame += 1;
    stats_.drawCalls = 0;
    stats_.triangles = 0;
    stats_.imagePasses = 0;
    Screen& screen = runtime_.GetScreen();
    if (gpu_) {
        context_->MakeCurrent();
        if (backend_ == RenderBackend::kHeadless) {
            if (screen.width > 0 && screen.height > 0 &&
                (screen.width != context_->Width() || screen.height != context_->Height())) {
                std::string size =
                    std::to_string(screen.width) + "x" + std::to_string(screen.height);
                if (auto s = context_->Resize(screen.width, screen.height);
                    !s && gpu_->reported.insert("resize:" + size).second)
                    runtime_.GetLog().Error("render: cannot resize the screen to " + size + ": " +
                                            s.Error());
            }
        } else {
            screen.width = context_->Width();
            screen.height = context_->Height();
            // The window's picture is kept in a target of its own so it can be read back
            // after the buffers are swapped.
            RenderTarget& kept = gpu_->windowScreen;
            if (!kept.Valid() || kept.Width() != screen.width || kept.Height() != screen.height) {
                auto made = RenderTarget::Create(std::max(1, screen.width),
                                                 std::max(1, screen.height), true);
                if (made)
                    kept = made.TakeValue();
                else
                    runtime_.GetLog().Error("render: no picture for the window: " + made.Error());
            }
        }
        BindScreen();
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClearDepthf(1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    order_.assign(cameras_.begin(), cameras_.end());
    SortInPlace(order_, [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    // Stats entries are reused, so their lists keep their room from frame to frame.
    if (stats_.cameras.size() < order_.size()) stats_.cameras.resize(order_.size());
    std::size_t drawnCameras = 0;
    for (Camera* camera : order_) {
        if (std::find(cameras_.begin(), cameras_.end(), camera) == cameras_.end()) continue;
        CameraFrameStats& stats = stats_.cameras[drawnCameras++];
        stats.camera = camera;
        stats.pixelRect = glm::ivec4(0);
        stats.drawn.clear();
        stats.sourceDraws = 0;
        stats.postProcessed = false;
        RenderCamera(*camera, stats);
    }
    stats_.cameras.resize(drawnCameras);

    CameraView overlay;
    overlay.system_ = this;
    overlay.pixelRect = {0, 0, std::max(0, screen.width), std::max(0, screen.height)};
    overlay.projection = overlay.PixelProjection();
    if (gpu_) {
        BindScreen();
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        gpu_->lastProgram = nullptr;
    }
    stats_.overlayDraws = 0;
    RunSources(DrawStage::kOverlay, overlay, stats_.overlayDraws);

    if (gpu_) {
        WASP_GL_CHECK("render frame");
        if (backend_ == RenderBackend::kWindow && gpu_->windowScreen.Valid()) {
            int w = gpu_->windowScreen.Width(), h = gpu_->windowScreen.Height();
            glDisable(GL_SCISSOR_TEST);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, gpu_->windowScreen.Framebuffer());
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, context_->DefaultFramebuffer());
            glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            if (presentEachFrame_) context_->Present();
        }
    }
}

void RenderSystem::RenderCamera(Camera& camera, CameraFrameStats& stats) {
    const glm::ivec4 rect = camera.PixelRect();
    stats.pixelRect = rect;
    if (rect.z <= 0 || rect.w <= 0) return;
    const CameraView view = MakeView(camera);
    CollectImageSteps(camera);
    const bool wantsImage = std::any_of(imageSteps_.begin(), imageSteps_.end(),
                                        [](const Component* c) { return c->WantsRenderImage(); });
    RenderTarget* source = gpu_ ? BeginTarget(camera, rect, wantsImage) : nullptr;
    if (gpu_) GatherLights(view);
    CullAndSort(camera, view);
    DrawRenderers(view, stats);
    RunSources(DrawStage::kInCamera, view, stats.sourceDraws);
    if (imageSteps_.empty()) return;
    stats.postProcessed = true;
    RunImageSteps(camera, rect, source);
}

CameraView RenderSystem::MakeView(Camera& camera) const {
    CameraView view;
    view.system_ = const_cast<RenderSystem*>(this);
    view.camera = &camera;
    view.view = camera.ViewMatrix();
    view.projection = camera.ProjectionMatrix();
    view.pixelRect = camera.PixelRect();
    view.layerMask = camera.cullingMask;
    view.position = camera.GetTransform().Position();
    view.forward = camera.GetTransform().Forward();
    view.right = camera.GetTransform().Right();
    view.up = camera.GetTransform().Up();
    return view;
}

void RenderSystem::CollectImageSteps(Camera& camera) {
    imageSteps_.clear();
    for (const auto& c : camera.Owner().Components())
        if (!c->DestroyPending() && IsPostImageCandidate(*c)) imageSteps_.push_back(c.get());
}

RenderTarget* RenderSystem::BeginTarget(Camera& camera, const glm::ivec4& rect, bool offscreen) {
    RenderTarget* source = nullptr;
    if (offscreen) {
        std::string error;
        source = gpu_->Acquire(rect.z, rect.w, error);
        if (!source) runtime_.GetLog().Error("render: no image for the post-render step: " + error);
    }
    const bool keepsUnder =
        camera.clearMode == CameraClear::kDepthOnly || camera.clearMode == CameraClear::kNothing;
    if (source) {
        source->Bind();
        glDisable(GL_SCISSOR_TEST);  // blits are clipped by it too
        if (keepsUnder) {
            // Drawn on clear and laid over the screen afterwards, so the picture under it is
            // neither copied nor passed through the steps a second time.
            glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    } else {
        BindScreen();
        glViewport(rect.x, rect.y, rect.z, rect.w);
        glScissor(rect.x, rect.y, rect.z, rect.w);
        glEnable(GL_SCISSOR_TEST);
    }
    const RenderSettings& settings = runtime_.Get<RenderSettings>();
    glDepthMask(GL_TRUE);
    glClearDepthf(1.0f);
    switch (camera.clearMode) {
        case CameraClear::kSolidColor:
        case CameraClear::kSky: {
            Color c =
                camera.clearMode == CameraClear::kSky ? settings.skyColor : camera.backgroundColor;
            glClearColor(c.r, c.g, c.b, c.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case CameraClear::kDepthOnly:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClear::kNothing:
            if (source) glClear(GL_DEPTH_BUFFER_BIT);
            break;
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    gpu_->lastProgram = nullptr;
    return source;
}

void RenderSystem::GatherLights(const CameraView& view) {
    LightSetup& lights = gpu_->lights;
    const RenderSettings& settings = runtime_.Get<RenderSettings>();
    lights.ambientColor = Vec3(settings.ambientSkyColor);
    lights.hasDirectional = false;
    lights.spots.clear();
    const Light* sun = nullptr;
    for (const Light* l : lights_) {
        if (l->type == LightType::kDirectional) {
            if (!sun || l->intensity > sun->intensity) sun = l;
            continue;
        }
        SpotLightData s;
        s.position = l->GetTransform().Position();
        s.direction = l->GetTransform().Forward();
        s.angleDegrees = l->type == LightType::kPoint ? 360.0f : l->spotAngleDegrees;
        s.range = l->range;
        s.color = Vec3(l->color);
        s.intensity = l->intensity;
        lights.spots.push_back(s);
    }
    if (sun) {
        lights.hasDirectional = true;
        lights.directionalDirection = sun->GetTransform().Forward();
        lights.directionalColor = Vec3(sun->color);
        lights.directionalIntensity = sun->intensity;
    }
    // Uniforms set for an earlier camera or frame are stale now.
    ++gpu_->lightsGeneration;
    gpu_->currentLights = lights.Nearest(view.position);
}

void RenderSystem::CullAndSort(Camera& camera, const CameraView& view) {
    opaque_.clear();
    blended_.clear();
    Vec4 planes[6];
    {
        Mat4 m = view.ViewProjection();
        Vec4 rows[4];
        for (int i = 0; i < 4; ++i) rows[i] = Vec4(m[0][i], m[1][i], m[2][i], m[3][i]);
        for (int i = 0; i < 3; ++i) {
            planes[2 * i] = rows[3] + rows[i];
            planes[2 * i + 1] = rows[3] - rows[i];
        }
        for (Vec4& p : planes) {
            float len = glm::length(Vec3(p));
            if (len > 0.0f) p /= len;
        }
    }
    int order = 0;
    for (Renderer* r : renderers_) {
        ++order;
        Bounds b = r->WorldBounds();
        Vec3 centre = b.Empty() ? r->GetTransform().Position() : b.Center();
        if (camera.Culls(r->Owner().Layer(), centre)) continue;
        // Bounds wholly outside the view are not drawn (as a sphere round the box).
        float radius = b.Empty() ? 0.0f : glm::length(b.Extents());
        bool outside = false;
        for (const Vec4& p : planes)
            if (glm::dot(Vec3(p), centre) + p.w < -radius) outside = true;
        if (outside) continue;
        const Material* m = r->DrawingMaterial();
        Sorted entry{glm::dot(centre - view.position, view.forward), order, r, centre, radius};
        if (m && m->GetBlendMode() != Material::BlendMode::kOpaque)
            blended_.push_back(entry);
        else
            opaque_.push_back(entry);
    }
    // Ties keep the registration order.
    std::sort(opaque_.begin(), opaque_.end(), [](const Sorted& a, const Sorted& b) {
        return a.depth != b.depth ? a.depth < b.depth : a.order < b.order;
    });
    std::sort(blended_.begin(), blended_.end(), [](const Sorted& a, const Sorted& b) {
        return a.depth != b.depth ? a.depth > b.depth : a.order < b.order;
    });
}

void RenderSystem::DrawRenderers(const CameraView& view, CameraFrameStats& stats) {
    int draws = 0;
    int* previous = drawCounter_;
    drawCounter_ = &draws;
    for (const auto* list : {&opaque_, &blended_}) {
        for (const Sorted& s : *list) {
            stats.drawn.push_back(s.renderer);
            // Each object is lit by the lights that reach it.
            if (gpu_) gpu_->currentLights = gpu_->lights.Reaching(s.centre, s.radius);
            s.renderer->Render(view);
        }
    }
    drawCounter_ = previous;
}

void RenderSystem::RunImageSteps(Camera& camera, const glm::ivec4& rect, RenderTarget* source) {
    if (!gpu_ || !source) {
        // No picture (null backend, or every step passes the picture as drawn): the steps'
        // own logic still runs.
        for (Component* c : imageSteps_) {
            RenderTarget noSource, noDestination;
            c->OnRenderImage(noSource, noDestination);
        }
        if (gpu_) BindScreen();
        return;
    }
    const bool keepsUnder =
        camera.clearMode == CameraClear::kDepthOnly || camera.clearMode == CameraClear::kNothing;
    composing_ = keepsUnder ? &camera : nullptr;
    // The last step writes straight into the camera's viewport of the screen.
    RenderTarget screen = RenderTarget::View(ScreenFramebuffer(), rect.x, rect.y, rect.z, rect.w);
    RenderTarget* current = source;
    bool onScreen = false;
    for (std::size_t i = 0; i < imageSteps_.size(); ++i) {
        Component* c = imageSteps_[i];
        const bool last = i + 1 == imageSteps_.size();
        RenderTarget* out = &screen;
        if (!last) {
            std::string error;
            out = gpu_->Acquire(rect.z, rect.w, error);
            if (!out) {
                runtime_.GetLog().Error("render: no image for the post-render step: " + error);
                break;
            }
        }
        glDisable(GL_SCISSOR_TEST);
        // A step that did not write its output leaves the picture as it was.
        if (c->OnRenderImage(*current, *out)) {
            current = out;
            onScreen = last;
        }
    }
    if (!onScreen) {
        auto blit = gpu_->shaders.Get(BuiltinShaders::kBlit);
        if (blit) {
            gpu_->pass.Run(
                current->ColourTexture(), ScreenFramebuffer(), rect.x, rect.y, rect.z, rect.w,
                *blit.Value(), gpu_->plain, gpu_->binder,
                keepsUnder ? FullScreenPass::Compose::kOver : FullScreenPass::Compose::kReplace);
            ++stats_.imagePasses;
        }
    }
    composing_ = nullptr;
    gpu_->ReleaseAll();
    BindScreen();
}

RenderStatus RenderSystem::Blit(const RenderTarget& source, const RenderTarget& destination,
                                const Material* material) {
    if (!gpu_ || !source.Valid() || !destination.Valid()) return RenderStatus::Success();
    if (source.IsView()) return RenderStatus::Failure("an image step cannot read the screen");
    const Material& m = material ? *material : gpu_->plain;
    ShaderProgram* program = ProgramFor(m.ShaderName(), BuiltinShaders::kBlit);
    if (!program) {
        const std::string name = ShaderNames::Canonical(m.ShaderName());
        auto made = gpu_->shaders.Get(name.empty() ? BuiltinShaders::kBlit : name);
        const std::string error = made ? std::string("unknown") : made.Error();
        if (gpu_->reported.insert("shader:" + name).second)
            runtime_.GetLog().Error("render: shader '" + name + "' of material '" + m.Name() +
                                    "' cannot be used: " + error);
        return RenderStatus::Failure(error);
    }
    // A camera that keeps the picture under it drew on clear: lay its result over the screen.
    const auto compose = destination.IsView() && composing_ ? FullScreenPass::Compose::kOver
                                                            : FullScreenPass::Compose::kReplace;
    ++stats_.imagePasses;
    return gpu_->pass.Run(source.ColourTexture(), destination, *program, m, gpu_->binder, compose);
}

ShaderProgram* RenderSystem::ProgramFor(const std::string& shaderName, const char* fallback) {
    // Materials name shaders loosely ("lit", a path); the canonical name is found once per
    // name, so a draw needs no string work.
    if (gpu_->programsGeneration != gpu_->shaders.Generation()) {
        gpu_->programs.clear();
        gpu_->programsGeneration = gpu_->shaders.Generation();
    }
    if (shaderName.empty()) {
        if (!fallback) return nullptr;
        auto program = gpu_->shaders.Get(fallback);
        return program ? program.Value() : nullptr;
    }
    auto it = gpu_->programs.find(shaderName);
    if (it != gpu_->programs.end()) return it->second;
    const std::string name = ShaderNames::Canonical(shaderName);
    auto program = gpu_->shaders.Get(name);
    if (!program && ShaderNames::IsAssetPath(name) &&
        gpu_->reported.insert("source:" + name).second) {
        // A custom shader not loaded with a material file is read on first use.
        std::string vertex, fragment, error;
        AssetStore& assets = runtime_.Assets();
        if (assets.ReadText(name + ".vert", vertex, error) &&
            assets.ReadText(name + ".frag", fragment, error)) {
            gpu_->shaders.Register(name, vertex, fragment);
            program = gpu_->shaders.Get(name);
            gpu_->programs.clear();
            gpu_->programsGeneration = gpu_->shaders.Generation();
        }
    }
    if (!program) return nullptr;
    gpu_->programs.emplace(shaderName, program.Value());
    return program.Value();
}

void RenderSystem::Draw(const CameraView& view, const std::shared_ptr<const Mesh>* shared,
                        const Mesh* streamed, const Material& material, const Mat4& model,
                        const Texture* mainTexture, bool twoSided) {
    if (drawCounter_) ++*drawCounter_;
    ++stats_.drawCalls;
    if (!gpu_) return;

    ShaderProgram* program = ProgramFor(material.ShaderName(), nullptr);
    if (!program) {
        const std::string name = ShaderNames::Canonical(material.ShaderName());
        if (gpu_->reported.insert("shader:" + name).second) {
            auto failed = gpu_->shaders.Get(name);
            runtime_.GetLog().Error(
                "render: shader '" + name + "' of material '" + material.Name() +
                "' cannot be used: " + (failed ? std::string("unknown") : failed.Error()));
        }
        return;
    }

    const GpuMesh* gpuMesh = nullptr;
    if (shared) {
        const Mesh* key = shared->get();
        auto it = gpu_->meshes.find(key);
        if (it == gpu_->meshes.end() || it->second.owner.lock() != *shared) {
            auto up = GpuMesh::Upload(*key);
            if (!up) {
                if (gpu_->reported.insert("mesh:" + key->name).second)
                    runtime_.GetLog().Error("render: mesh '" + key->name +
                                            "' cannot be drawn: " + up.Error());
                return;
            }
            Gpu::MeshEntry entry{*shared, up.TakeValue()};
            it = gpu_->meshes.insert_or_assign(key, std::move(entry)).first;
            // Forget meshes that are gone.
            if (gpu_->meshes.size() > 64) {
                for (auto m = gpu_->meshes.begin(); m != gpu_->meshes.end();)
                    m = m->second.owner.expired() ? gpu_->meshes.erase(m) : std::next(m);
            }
        }
        gpuMesh = &it->second.mesh;
    } else if (streamed) {
        RenderStatus s =
            gpu_->stream.Valid() ? gpu_->stream.Update(*streamed) : RenderStatus::Success();
        if (!gpu_->stream.Valid()) {
            auto up = GpuMesh::Upload(*streamed);
            if (up)
                gpu_->stream = up.TakeValue();
            else
                s = RenderStatus::Failure(up.Error());
        }
        if (!s) {
            if (gpu_->reported.insert("stream").second)
                runtime_.GetLog().Error("render: streamed mesh cannot be drawn: " + s.Error());
            return;
        }
        gpuMesh = &gpu_->stream;
    }
    if (!gpuMesh) return;

    static const std::string kViewProjection = "uViewProjection", kModel = "uModel",
                             kNormalMatrix = "uNormalMatrix", kSpotCount = "uSpotCount";
    const ShaderProgram& p = *program;
    p.Use();
    if (p.HasUniform(kSpotCount)) {
        // Light uniforms are set again only when this program last saw other lights.
        Gpu::AppliedLights& applied = gpu_->lightsApplied[&p];
        if (applied.generation != gpu_->lightsGeneration ||
            !(applied.choice == gpu_->currentLights)) {
            gpu_->lights.Apply(p, gpu_->currentLights);
            applied.generation = gpu_->lightsGeneration;
            applied.choice = gpu_->currentLights;
        }
    }
    gpu_->lastProgram = &p;
    p.SetMat4(kViewProjection, view.ViewProjection());
    p.SetMat4(kModel, model);
    const GLint normalMatrix = p.UniformLocation(kNormalMatrix);
    if (normalMatrix >= 0) {
        const glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(model)));
        glUniformMatrix3fv(normalMatrix, 1, GL_FALSE, &n[0][0]);
    }
    gpu_->binder.Apply(material, p, mainTexture);
    MaterialBinder::ApplyBlendMode(material.GetBlendMode());
    // Overlays may flip y for pixel coordinates, which turns the winding round.
    if (twoSided || view.Overlay())
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    if (view.Overlay())
        glDisable(GL_DEPTH_TEST);
    else
        glEnable(GL_DEPTH_TEST);
    gpuMesh->Draw();
    stats_.triangles += static_cast<long>(gpuMesh->IndexCount() / 3);
}

Image RenderSystem::ReadFrame() const {
    if (!gpu_) return Image();
    context_->MakeCurrent();
    if (backend_ == RenderBackend::kWindow)
        return gpu_->windowScreen.Valid() ? gpu_->windowScreen.ReadPixels() : Image();
    return context_->ReadPixels();
}

RenderStatus RenderSystem::StartFrameRead(std::uint64_t tag, int& width, int& height) {
    if (!gpu_) return RenderStatus::Failure("the renderer has no GPU");
    context_->MakeCurrent();
    const bool window = backend_ == RenderBackend::kWindow;
    if (window && !gpu_->windowScreen.Valid()) return RenderStatus::Failure("no picture yet");
    width = window ? gpu_->windowScreen.Width() : context_->Width();
    height = window ? gpu_->windowScreen.Height() : context_->Height();
    return gpu_->readback.Start(ScreenFramebuffer(), width, height, tag);
}

bool RenderSystem::FinishFrameRead(Image& out, std::uint64_t& tag, bool wait) {
    if (!gpu_) return false;
    context_->MakeCurrent();
    return gpu_->readback.Finish(out, tag, wait);
}

bool RenderSystem::FrameReadsFull() const { return gpu_ && gpu_->readback.Full(); }

RenderStatus RenderSystem::CaptureFrame(const std::string& path) const {
    if (!gpu_) return RenderStatus::Failure("no frame to capture: the renderer has no GPU");
    Image image = ReadFrame();
    if (image.Empty()) return RenderStatus::Failure("the screen has no pixels");
    return PngWriter::Write(path, image);
}

}  // namespace engine
