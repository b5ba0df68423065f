/*
 * Runs once per frame from a runtime hook and turns the registered cameras, renderers, lights and
 * draw sources into device calls. A frame draws the shadow map, then the cameras by rising depth,
 * then the overlay sources. Each camera culls and sorts the renderers, draws them and runs its
 * image steps, which may be held back until the next camera has drawn. Draws come back through
 * Draw, which updates the stats and whichever counter drawCounter_ points at. The registered lists
 * hold plain pointers, so objects must unregister before they die. The device starts as the null
 * one and is replaced by the Use calls.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/AssetStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderDevice.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/NullRenderDevice.h"
#include "engine/render/PngWriter.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

// Whatever is enabled and not one of the built-in kinds counts as an image step, even if it does
// not want the picture; such steps are still called, with empty targets.
bool IsPostImageCandidate(Component& c) {
    return c.Enabled() && !dynamic_cast<Camera*>(&c) && !dynamic_cast<Transform*>(&c) &&
           !dynamic_cast<Renderer*>(&c) && !dynamic_cast<Light*>(&c) &&
           !dynamic_cast<MeshFilter*>(&c);
}

// A stable insertion sort: the lists are short, and std::stable_sort takes a heap buffer on
// every call.
template <class T, class Less>
void SortInPlace(std::vector<T>& list, Less less) {
    // The inner loop moves an item only past strictly greater ones, so equal items keep their
    // order: depths 2, 1, 1 become 1, 1, 2 with the two ones as they were.
    for (std::size_t i = 1; i < list.size(); ++i) {
        T item = list[i];
        std::size_t j = i;
        for (; j > 0 && less(item, list[j - 1]); --j) list[j] = list[j - 1];
        list[j] = item;
    }
}

// Registering twice is harmless: a second entry would draw a renderer twice or count a light
// twice.
template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
template <class T>
void RemoveFrom(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

// The hook captures this, so its id is kept for the destructor to remove it.
RenderSystem::RenderSystem(Runtime& runtime)
    : runtime_(runtime), device_(std::make_unique<NullRenderDevice>()) {
    hookId_ = runtime_.AddFrameHook(FramePhase::Render, [this] { RenderFrame(); });
}

RenderSystem::~RenderSystem() {
    // The hook goes first, so no frame can call into a system that is being torn down.
    runtime_.RemoveFrameHook(hookId_);
    // Textures held by cached assets go while their context is still current.
    if (GlContext* context = device_->Context(); context && context->MakeCurrent())
        runtime_.Assets().ClearCache();
    DropGpu();
}

void RenderSystem::DropGpu() { device_ = std::make_unique<NullRenderDevice>(); }

Status RenderSystem::UseHeadless(int width, int height) {
    if (width <= 0 || height <= 0)
        return Status::Failure("headless size must be positive, got " + std::to_string(width) +
                               "x" + std::to_string(height));
    // The old device is dropped before the new context is made, so a failure from here on leaves
    // the null device in place. A bad size is rejected earlier and keeps the current device.
    DropGpu();
    auto made = GlContext::CreateHeadless(width, height);
    if (!made) return Status::Failure(made.Error());
    return AdoptContext(made.TakeValue(), RenderBackend::kHeadless);
}

Status RenderSystem::UseWindow(const GlContext::WindowOptions& options) {
    DropGpu();
    auto made = GlContext::CreateWindow(options);
    if (!made) return Status::Failure(made.Error());
    return AdoptContext(made.TakeValue(), RenderBackend::kWindow);
}

// Takes ownership of the context and passes it on to the device; device_ changes only once
// creation has succeeded.
Status RenderSystem::AdoptContext(std::unique_ptr<GlContext> context, RenderBackend backend) {
    auto made = GlRenderDevice::Create(runtime_, std::move(context), backend);
    if (!made) return Status::Failure(made.Error());
    device_ = made.TakeValue();
    return Status::Success();
}

void RenderSystem::UseNull() { DropGpu(); }

ShaderLibrary& RenderSystem::Shaders() { return device_->Shaders(); }

void RenderSystem::Register(Camera* camera) { AddOnce(cameras_, camera); }
void RenderSystem::Unregister(Camera* camera) { RemoveFrom(cameras_, camera); }
void RenderSystem::Register(Renderer* renderer) { AddOnce(renderers_, renderer); }
void RenderSystem::Unregister(Renderer* renderer) { RemoveFrom(renderers_, renderer); }
void RenderSystem::Register(Light* light) { AddOnce(lights_, light); }
void RenderSystem::Unregister(Light* light) { RemoveFrom(lights_, light); }

void RenderSystem::AddDrawSource(DrawSource* source, DrawStage stage) {
    if (!source) return;
    // Adding a source again moves it to the end of the list with the new stage, so a source is
    // listed at most once.
    RemoveDrawSource(source);
    sources_.push_back({source, stage});
}

void RenderSystem::RemoveDrawSource(DrawSource* source) {
    sources_.erase(std::remove_if(sources_.begin(), sources_.end(),
                                  [source](const Source& s) { return s.source == source; }),
                   sources_.end());
}

// Draws the sources of one stage in DrawOrder, ties in the order they were added, and counts their
// draws into draws. It walks a copy, because a source may change sources_ while it draws.
void RenderSystem::RunSources(DrawStage stage, const CameraView& view, int& draws) {
    std::vector<Source>& list = sourceList_;
    list.clear();
    for (const Source& s : sources_)
        if (s.stage == stage) list.push_back(s);
    SortInPlace(list, [](const Source& a, const Source& b) {
        return a.source->DrawOrder() < b.source->DrawOrder();
    });
    // The counter is saved and put back, so an enclosing pass that was counting goes on with its
    // own total.
    int* previous = drawCounter_;
    drawCounter_ = &draws;
    device_->UseLightsNearest(view.position);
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
    stats_.shadowDraws = 0;
    Screen& screen = runtime_.GetScreen();
    device_->BeginFrame(screen);
    RenderShadows();

    // Cameras are walked in a copy, since drawing one may register or unregister others; the
    // lookup in the loop skips those that have gone.
    order_.assign(cameras_.begin(), cameras_.end());
    SortInPlace(order_, [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    // Stats entries are reused, so their lists keep their room from frame to frame.
    if (stats_.cameras.size() < order_.size()) stats_.cameras.resize(order_.size());
    // Entries are filled without gaps: if the first of three cameras removes the second, entries 0
    // and 1 are used and the final resize trims the list to two.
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
    // The last camera's steps may still be held back; they have to run while their images are
    // still acquired.
    RunPendingSteps();
    device_->ReleaseImages();
    stats_.cameras.resize(drawnCameras);

    CameraView overlay;
    overlay.system_ = this;
    overlay.pixelRect = {0, 0, std::max(0, screen.width), std::max(0, screen.height)};
    overlay.projection = overlay.PixelProjection();
    device_->BeginOverlay();
    stats_.overlayDraws = 0;
    RunSources(DrawStage::kOverlay, overlay, stats_.overlayDraws);
    device_->EndFrame(presentEachFrame_);
}

// Draws the depth map for the brightest directional light, or tells the device there is no shadow
// this frame. It runs before the cameras, whose lit draws read the map.
void RenderSystem::RenderShadows() {
    const RenderSettings& settings = runtime_.Get<RenderSettings>();
    const Light* sun = nullptr;
    // The comparison is strict, so among equally bright lights the first registered wins and the
    // shadow does not jump between them.
    if (settings.shadows && HasGpu())
        for (const Light* l : lights_)
            if (l->type == LightType::kDirectional && (!sun || l->intensity > sun->intensity))
                sun = l;
    casters_.clear();
    Bounds all;
    if (sun)
        for (Renderer* r : renderers_) {
            const Material* m = r->DrawingMaterial();
            // A renderer without a material is judged as if it had this lit one. It is static, so
            // it is built once.
            static const Material fallback("Lit");
            if (!r->castShadows || (m && m->GetBlendMode() != Material::BlendMode::kOpaque) ||
                !device_->CastsShadow(m ? *m : fallback))
                continue;
            const Bounds b = r->WorldBounds();
            if (b.Empty()) continue;
            all.Encapsulate(b.min);
            all.Encapsulate(b.max);
            casters_.push_back(r);
        }
    Vec3 direction = sun ? sun->GetTransform().Forward() : Vec3(0.0f);
    // An empty caster list also covers the case of no sun, so below this point sun is set and
    // direction can be normalised.
    if (casters_.empty() || glm::length(direction) < 1e-6f) {
        device_->NoShadows();
        return;
    }
    direction = glm::normalize(direction);
    // lookAt needs an up vector that is not parallel to the view direction. For a light shining
    // straight down, (0, -1, 0), the y axis would give a zero cross product, so z is used instead.
    const Vec3 up = std::abs(direction.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    const Mat4 lightView = glm::lookAt(Vec3(0.0f), direction, up);
    // The casters' box as the light sees it, widened to whole metres so the map's texels stay
    // put while the guests move inside it (a texel grid that slides makes edges crawl).
    const Bounds seen = all.Transformed(lightView);
    // If the casters span x from -3.4 to 2.2, lo.x is -5 and hi.x is 4. In z, a span from -8.5 to
    // -2.5 gives -10 and -1, hence a near plane of 1 and a far plane of 10. The extra metre also
    // keeps the volume from being flat when a caster has no thickness.
    const Vec3 lo = glm::floor(seen.min) - Vec3(1.0f);
    const Vec3 hi = glm::ceil(seen.max) + Vec3(1.0f);
    // The view looks down -z: the nearest caster has the largest z.
    const Mat4 projection = glm::ortho(lo.x, hi.x, lo.y, hi.y, -hi.z, -lo.z);
    if (!device_->BeginShadows(projection * lightView, settings.shadowMapSize)) {
        device_->NoShadows();
        return;
    }
    CameraView view;
    view.system_ = this;
    view.shadowPass_ = true;
    view.view = lightView;
    view.projection = projection;
    view.forward = direction;
    // A directional light has no position, so the viewer is put on the near plane at the light
    // view's axis, taken back into world space.
    view.position = Vec3(glm::inverse(lightView) * Vec4(0, 0, hi.z, 1));
    int draws = 0;
    int* previous = drawCounter_;
    drawCounter_ = &draws;
    for (Renderer* r : casters_) r->Render(view);
    drawCounter_ = previous;
    stats_.shadowDraws = draws;
    device_->EndShadows();
}

// Draws one camera to the screen or into an image and settles when its image steps run. With an
// image, the steps wait in pending_ until the next camera has drawn, the next screen camera begins
// or the frame ends.
void RenderSystem::RenderCamera(Camera& camera, CameraFrameStats& stats) {
    const glm::ivec4 rect = camera.PixelRect();
    stats.pixelRect = rect;
    // The empty rectangle stays in the stats, but nothing is drawn and none of this camera's steps
    // run.
    if (rect.z <= 0 || rect.w <= 0) return;
    const CameraView view = MakeView(camera);
    CollectImageSteps(camera);
    const bool wantsImage = std::any_of(imageSteps_.begin(), imageSteps_.end(),
                                        [](const Component* c) { return c->WantsRenderImage(); });
    // A camera that draws on the screen comes after what the held-back steps put there.
    if (!wantsImage || !HasGpu()) RunPendingSteps();
    // Null means the camera draws straight on the screen, either because no step wants the picture
    // or because no image could be had.
    RenderTarget* source = BeginTarget(camera, rect, wantsImage);
    device_->SetLights(lights_, Vec3(runtime_.Get<RenderSettings>().ambientSkyColor),
                       view.position);
    CullAndSort(camera, view);
    DrawRenderers(view, stats);
    RunSources(DrawStage::kInCamera, view, stats.sourceDraws);
    device_->EndCamera();
    // The previous camera's steps run now that this one has drawn into its own image. They have to
    // finish before pending_ is filled below, since it holds one camera at a time.
    RunPendingSteps();
    if (imageSteps_.empty()) return;
    stats.postProcessed = true;
    // With no image there is nothing to hold back, so the steps run at once with empty targets.
    if (!source) {
        RunImageSteps(camera, rect, source, imageSteps_);
        return;
    }
    // Swapped, not copied: both lists keep their room from frame to frame.
    pending_.camera = &camera;
    pending_.rect = rect;
    pending_.source = source;
    // The list that comes back was cleared by RunPendingSteps, and the steps now belong to
    // pending_.
    pending_.steps.swap(imageSteps_);
}

void RenderSystem::RunPendingSteps() {
    if (!pending_.camera) return;
    Camera* camera = pending_.camera;
    // The slot is marked empty before the steps run, so a nested call would find nothing to do and
    // not run them twice.
    pending_.camera = nullptr;
    // A camera removed while the next one drew has no steps to run.
    if (std::find(cameras_.begin(), cameras_.end(), camera) != cameras_.end())
        RunImageSteps(*camera, pending_.rect, pending_.source, pending_.steps);
    pending_.steps.clear();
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

// Gathers the steps in component order, which is the order they are applied in. Components waiting
// to be destroyed are left out.
void RenderSystem::CollectImageSteps(Camera& camera) {
    imageSteps_.clear();
    for (const auto& c : camera.Owner().Components())
        if (!c->DestroyPending() && IsPostImageCandidate(*c)) imageSteps_.push_back(c.get());
}

// Picks the clear colour and binds the camera's target. If acquiring an image fails, the error is
// logged and the camera draws on the screen, so the picture appears without its steps' effects.
RenderTarget* RenderSystem::BeginTarget(Camera& camera, const glm::ivec4& rect, bool offscreen) {
    const Color colour = camera.clearMode == CameraClear::kSky
                             ? runtime_.Get<RenderSettings>().skyColor
                             : camera.backgroundColor;
    RenderTarget* image = nullptr;
    if (offscreen && HasGpu()) {
        Result<RenderTarget*> acquired = device_->AcquireImage(rect.z, rect.w);
        if (acquired)
            image = *acquired;
        else
            runtime_.GetLog().Error("render: no image for the post-render step: " +
                                    acquired.Error());
    }
    device_->BeginCamera(camera.clearMode, colour, rect, image);
    return image;
}

// Fills opaque_ and blended_ with the renderers this camera can see, in drawing order. Both lists
// are reused by the next camera, so DrawRenderers has to follow directly.
void RenderSystem::CullAndSort(Camera& camera, const CameraView& view) {
    opaque_.clear();
    blended_.clear();
    Vec4 planes[6];
    {
        Mat4 m = view.ViewProjection();
        Vec4 rows[4];
        // glm indexes a matrix by column first, so row i is collected across the four columns.
        for (int i = 0; i < 4; ++i) rows[i] = Vec4(m[0][i], m[1][i], m[2][i], m[3][i]);
        for (int i = 0; i < 3; ++i) {
            // A clip-space point is inside when -w <= x <= w, and likewise for y and z. Adding and
            // subtracting rows turns each pair of limits into two world-space planes whose
            // positive side is inside.
            planes[2 * i] = rows[3] + rows[i];
            planes[2 * i + 1] = rows[3] - rows[i];
        }
        for (Vec4& p : planes) {
            // Unit normals make the plane test below a distance in world units, comparable with
            // the radius. A zero normal is left alone to avoid dividing by zero.
            float len = glm::length(Vec3(p));
            if (len > 0.0f) p /= len;
        }
    }
    int order = 0;
    for (Renderer* r : renderers_) {
        ++order;
        Bounds b = r->WorldBounds();
        // A renderer with empty bounds is treated as a point at its object's position, with a
        // radius of zero.
        Vec3 centre = b.Empty() ? r->GetTransform().Position() : b.Center();
        if (camera.Culls(r->Owner().Layer(), centre)) continue;
        // Bounds wholly outside the view are not drawn (as a sphere round the box).
        float radius = b.Empty() ? 0.0f : glm::length(b.Extents());
        // With radius 2, a centre 3 units behind a plane is outside, while one 1.5 units behind
        // still reaches in and is kept.
        bool outside = false;
        for (const Vec4& p : planes)
            if (glm::dot(Vec3(p), centre) + p.w < -radius) outside = true;
        if (outside) continue;
        const Material* m = r->DrawingMaterial();
        // Depth is measured along the view direction, not as straight distance: looking along -z
        // from the origin, a centre at (5, 0, -10) has depth 10.
        Sorted entry{glm::dot(centre - view.position, view.forward), order, r, centre, radius};
        if (m && m->GetBlendMode() != Material::BlendMode::kOpaque)
            blended_.push_back(entry);
        else
            opaque_.push_back(entry);
    }
    // Ties keep the registration order.
    std::sort(opaque_.begin(), opaque_.end(), [](const Sorted& a, const Sorted& b) {
        // Nearest first, so the depth test can reject hidden pixels early. The order field settles
        // ties because std::sort is not stable.
        return a.depth != b.depth ? a.depth < b.depth : a.order < b.order;
    });
    std::sort(blended_.begin(), blended_.end(), [](const Sorted& a, const Sorted& b) {
        // Farthest first, since each blended surface is mixed over what is already drawn behind
        // it.
        return a.depth != b.depth ? a.depth > b.depth : a.order < b.order;
    });
}

void RenderSystem::DrawRenderers(const CameraView& view, CameraFrameStats& stats) {
    int draws = 0;
    int* previous = drawCounter_;
    drawCounter_ = &draws;
    // Opaque objects go first, so blended ones are laid over a finished picture and hidden by the
    // depth it left.
    for (const auto* list : {&opaque_, &blended_}) {
        for (const Sorted& s : *list) {
            stats.drawn.push_back(s.renderer);
            // Each object is lit by the lights that reach it.
            device_->UseLightsReaching(s.centre, s.radius);
            s.renderer->Render(view);
        }
    }
    drawCounter_ = previous;
}

// Passes the picture through the steps, each reading the output of the one before, and makes sure
// the result ends on the screen. Steps that do not want the picture still run in their place in
// the order.
void RenderSystem::RunImageSteps(Camera& camera, const glm::ivec4& rect, RenderTarget* source,
                                 std::span<Component* const> steps) {
    if (!source) {
        // No picture (null device, or every step passes the picture as drawn): the steps'
        // own logic still runs.
        for (Component* c : steps) {
            RenderTarget noSource, noDestination;
            c->OnRenderImage(noSource, noDestination);
        }
        device_->BindScreen();
        return;
    }
    // Such a camera does not clear the colour beneath it, so its result has to be laid over the
    // screen; composing_ tells Blit to do that.
    const bool keepsUnder =
        camera.clearMode == CameraClear::kDepthOnly || camera.clearMode == CameraClear::kNothing;
    composing_ = keepsUnder ? &camera : nullptr;
    // The last step that wants the picture writes straight into the camera's viewport of the
    // screen; the steps that do not want it run with empty images.
    std::size_t lastWanting = 0;
    // With steps A (wants), B (does not) and C (wants), this ends at 2: A writes to an acquired
    // image, B gets empty targets, and C reads A's image and writes to the screen.
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (steps[i]->WantsRenderImage()) lastWanting = i;
    RenderTarget screen = device_->ScreenView(rect);
    RenderTarget* current = source;
    bool onScreen = false;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        Component* c = steps[i];
        if (!c->WantsRenderImage()) {
            RenderTarget noSource, noDestination;
            c->OnRenderImage(noSource, noDestination);
            continue;
        }
        const bool last = i == lastWanting;
        RenderTarget* out = &screen;
        if (!last) {
            Result<RenderTarget*> acquired = device_->AcquireImage(rect.z, rect.w);
            if (!acquired) {
                runtime_.GetLog().Error("render: no image for the post-render step: " +
                                        acquired.Error());
                // Later steps are skipped, and the picture as it stands is copied to the screen
                // after the loop.
                break;
            }
            out = *acquired;
        }
        // A step that did not write its output leaves the picture as it was.
        if (c->OnRenderImage(*current, *out)) {
            // Only a step that reports writing moves the chain on. If the last one declines,
            // onScreen stays false and the copy below delivers the picture.
            current = out;
            onScreen = last;
        }
    }
    // The device reports a failed pass once; a frame never stops for it.
    if (!onScreen) (void)Blit(*current, screen);
    // Reset only after the final copy, which may still need it; blits outside the steps then
    // replace what is there.
    composing_ = nullptr;
    device_->BindScreen();
}

Status RenderSystem::Blit(const RenderTarget& source, const RenderTarget& destination,
                          const Material* material) {
    // Steps also run with empty targets or without a GPU, so a blit that has nothing to copy
    // counts as success and is left out of imagePasses.
    if (!HasGpu() || !source.Valid() || !destination.Valid()) return Status::Success();
    // A camera that keeps the picture under it drew on clear: lay its result over the screen.
    const bool over = destination.IsView() && composing_;
    ++stats_.imagePasses;
    return device_->Blit(source, destination, material, over);
}

// Every draw made through the system is counted here, in the shadow, camera and overlay passes
// alike.
void RenderSystem::Draw(const CameraView& view, const std::shared_ptr<const Mesh>* shared,
                        const Mesh* streamed, const Material& material, const Mat4& model,
                        const Texture* mainTexture, bool twoSided) {
    // Null outside a counted pass; inside one it points at that pass's own total, separate from
    // the frame-wide drawCalls.
    if (drawCounter_) ++*drawCounter_;
    ++stats_.drawCalls;
    DrawRequest request;
    request.shared = shared;
    request.streamed = streamed;
    request.material = &material;
    request.model = model;
    request.mainTexture = mainTexture;
    request.twoSided = twoSided;
    // The device returns 0 for a failed draw, so such a draw adds to drawCalls but not to
    // triangles.
    stats_.triangles += device_->Draw(view, request);
}

Image RenderSystem::ReadFrame() const { return device_->ReadFrame(); }

Status RenderSystem::StartFrameRead(std::uint64_t tag, int& width, int& height) {
    const Status s = device_->StartFrameRead(tag, width, height);
    return s ? Status::Success() : Status::Failure(s.Error());
}

bool RenderSystem::FinishFrameRead(Image& out, std::uint64_t& tag, bool wait) {
    return device_->FinishFrameRead(out, tag, wait);
}

bool RenderSystem::FrameReadsFull() const { return device_->FrameReadsFull(); }

// Writes the screen as a PNG at the writer's default fast level. A missing GPU and a screen
// without pixels give different messages.
Status RenderSystem::CaptureFrame(const std::string& path) const {
    if (!HasGpu()) return Status::Failure("no frame to capture: the renderer has no GPU");
    Image image = ReadFrame();
    if (image.Empty()) return Status::Failure("the screen has no pixels");
    return PngWriter::Write(path, image);
}

}  // namespace engine
