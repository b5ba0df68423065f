/*
 * Draws frames with OpenGL ES, either headless or for a window. BeginFrame clears the screen, a
 * shadow pass can run between BeginShadows and EndShadows, and cameras draw between BeginCamera
 * and EndCamera before EndFrame closes the frame. Draw finds a program and a GPU mesh, both
 * cached, and sets light uniforms again only when the program last saw other lights. Cameras can
 * draw into pooled images instead of the screen, and Blit passes such images through a shader.
 * Problems go to the runtime's log, many of them once per key.
 */
#include "engine/render/GlRenderDevice.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/AssetStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraView.h"
#include "engine/render/GlErrors.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/ShaderNames.h"
#include "engine/render/ShaderProgram.h"

namespace engine {

Result<std::unique_ptr<GlRenderDevice>> GlRenderDevice::Create(Runtime& runtime,
                                                               std::unique_ptr<GlContext> context,
                                                               RenderBackend kind) {
    if (!context) return Status::Failure("no GL context");
    // The device takes the context before the binder and pass are made. If either fails, those
    // locals are destroyed first and the device, with the context they were made in, goes last.
    std::unique_ptr<GlRenderDevice> device(new GlRenderDevice(runtime, std::move(context), kind));
    auto binder = MaterialBinder::Create();
    auto pass = FullScreenPass::Create();
    if (!binder || !pass) return Status::Failure(!binder ? binder.Error() : pass.Error());
    device->binder_ = binder.TakeValue();
    device->pass_ = pass.TakeValue();
    Runtime* rt = &runtime;
    // The sink holds a plain pointer to the runtime, so the runtime must outlive the device; the
    // destructor takes the sink out again.
    gl::SetLogSink([rt](const std::string& line) { rt->GetLog().Warning("render: " + line); });
    runtime.GetScreen().width = device->context_->Width();
    runtime.GetScreen().height = device->context_->Height();
    return device;
}

GlRenderDevice::GlRenderDevice(Runtime& runtime, std::unique_ptr<GlContext> context,
                               RenderBackend kind)
    : context_(std::move(context)), runtime_(runtime), kind_(kind) {}

GlRenderDevice::~GlRenderDevice() {
    // The GL objects below go while their context is current; the context goes last.
    context_->MakeCurrent();
    // The installed sink points at the runtime, so it is removed here; later lines go to stderr.
    gl::SetLogSink({});
}

// The set insert reports true only the first time a key is seen, which limits a fault that recurs
// each frame to one log line. Put whatever should be reported separately into the key:
// "resize:800x600" and "resize:640x480" each get their own line.
void GlRenderDevice::ReportOnce(const std::string& key, const std::string& line) {
    if (reported_.insert(key).second) runtime_.GetLog().Error(line);
}

// Must choose the same target as BindScreen, since views and frame reads use this framebuffer
// while drawing goes through BindScreen.
GLuint GlRenderDevice::ScreenFramebuffer() const {
    if (kind_ == RenderBackend::kWindow && windowScreen_.Valid())
        return windowScreen_.Framebuffer();
    return context_->DefaultFramebuffer();
}

void GlRenderDevice::BindScreen() {
    if (kind_ == RenderBackend::kWindow && windowScreen_.Valid())
        windowScreen_.Bind();
    else
        context_->BindDefaultFramebuffer();
}

// Size flows in opposite directions for the two kinds. Headless, the Screen is the request and the
// context is resized to match, with zero or negative sizes ignored. In a window, the context is
// the authority and the Screen is overwritten with its size.
void GlRenderDevice::BeginFrame(Screen& screen) {
    context_->MakeCurrent();
    if (kind_ == RenderBackend::kHeadless) {
        if (screen.width > 0 && screen.height > 0 &&
            (screen.width != context_->Width() || screen.height != context_->Height())) {
            if (auto s = context_->Resize(screen.width, screen.height); !s) {
                std::string size =
                    std::to_string(screen.width) + "x" + std::to_string(screen.height);
                ReportOnce("resize:" + size,
                           "render: cannot resize the screen to " + size + ": " + s.Error());
            }
        }
    } else {
        screen.width = context_->Width();
        screen.height = context_->Height();
        // The window's picture is kept in a target of its own so it can be read back after
        // the buffers are swapped.
        if (!windowScreen_.Valid() || windowScreen_.Width() != screen.width ||
            windowScreen_.Height() != screen.height) {
            auto made =
                RenderTarget::Create(std::max(1, screen.width), std::max(1, screen.height), true);
            if (made)
                windowScreen_ = made.TakeValue();
            else
                runtime_.GetLog().Error("render: no picture for the window: " + made.Error());
        }
    }
    BindScreen();
    // glClear obeys the scissor box and the depth mask, so state left by the previous frame's last
    // camera or material would otherwise leave parts of the screen or its depth uncleared.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Clears nothing, so overlays land on top of what the cameras drew; with the depth test off, draw
// order alone decides what covers what.
void GlRenderDevice::BeginOverlay() {
    BindScreen();
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
}

// Headless, this only checks for errors, and present has no effect. In a window, the kept picture
// is copied to the real framebuffer even when present is false; only the swap is left out.
void GlRenderDevice::EndFrame(bool present) {
    WASP_GL_CHECK("render frame");
    if (kind_ != RenderBackend::kWindow || !windowScreen_.Valid()) return;
    const int w = windowScreen_.Width(), h = windowScreen_.Height();
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, windowScreen_.Framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, context_->DefaultFramebuffer());
    // Both sides have the same size, so GL_NEAREST copies pixel for pixel. Only colour is needed,
    // as nothing tests against the window's own depth.
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (present) context_->Present();
}

// Needs the context current, like all GL deletes here. A zero name means that object was never
// made, as for a pooled image only drawn without multisampling.
GlRenderDevice::PooledTarget::~PooledTarget() {
    if (msFbo != 0) glDeleteFramebuffers(1, &msFbo);
    if (msColour != 0) glDeleteRenderbuffers(1, &msColour);
    if (msDepth != 0) glDeleteRenderbuffers(1, &msDepth);
}

// Returns the samples per pixel to use, with 0 for no multisampling. The context's limit is asked
// for once, while maxSamples_ is negative. With a limit of 4, a setting of 8 gives 4 and one log
// line; with a limit of 1 it gives 0.
int GlRenderDevice::Multisamples() {
    const int wanted = runtime_.Get<RenderSettings>().multisamples;
    if (wanted < 2) return 0;
    if (maxSamples_ < 0) {
        GLint most = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &most);
        maxSamples_ = most;
    }
    const int samples = std::min(wanted, maxSamples_);
    if (samples < wanted)
        ReportOnce("samples:" + std::to_string(wanted),
                   "render: " + std::to_string(wanted) +
                       " samples a pixel asked for, the context "
                       "offers " +
                       std::to_string(maxSamples_) +
                       (samples < 2 ? "; drawing without multisampling" : "; using those"));
    return samples < 2 ? 0 : samples;
}

// Gives a pooled image a multisampled framebuffer beside its plain one. It is kept while the
// sample count stays the same and rebuilt when the setting changes. On success the new
// framebuffer, or whichever was bound before if the old one is reused, is bound, so callers bind
// msFbo themselves.
bool GlRenderDevice::MakeMultisampled(PooledTarget& pooled, int samples) {
    if (pooled.msFbo != 0 && pooled.msSamples == samples) return true;
    if (pooled.msFbo != 0) glDeleteFramebuffers(1, &pooled.msFbo);
    if (pooled.msColour != 0) glDeleteRenderbuffers(1, &pooled.msColour);
    if (pooled.msDepth != 0) glDeleteRenderbuffers(1, &pooled.msDepth);
    pooled.msFbo = pooled.msColour = pooled.msDepth = 0;
    pooled.msSamples = 0;
    const int w = pooled.target.Width(), h = pooled.target.Height();
    glGenRenderbuffers(1, &pooled.msColour);
    glBindRenderbuffer(GL_RENDERBUFFER, pooled.msColour);
    // EndCamera resolves these samples with a blit, and ES 3.0 demands equal rectangles and
    // matching colour formats for that. Size and format here must therefore stay in step with the
    // pooled target's.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glGenRenderbuffers(1, &pooled.msDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, pooled.msDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &pooled.msFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, pooled.msFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              pooled.msColour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              pooled.msDepth);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    const bool clean = WASP_GL_CHECK("multisampled image");
    if (status == GL_FRAMEBUFFER_COMPLETE && clean) {
        // Recorded only once the framebuffer is complete, because the early return above takes a
        // matching count as proof that the objects can be used.
        pooled.msSamples = samples;
        return true;
    }
    ReportOnce("multisample", "render: no multisampled image of " + std::to_string(samples) +
                                  " samples (status " + std::to_string(status) +
                                  "); drawing without multisampling");
    maxSamples_ = 0;  // not asked again this run
    return false;
}

// Averages the camera's samples into the plain target, whose texture later image steps read. Does
// nothing when the camera drew without multisampling. It must run before the image is used as a
// source, since until then the picture exists only in the renderbuffers.
void GlRenderDevice::EndCamera() {
    if (!resolvePending_) return;
    PooledTarget& p = *resolvePending_;
    resolvePending_ = nullptr;
    const int w = p.target.Width(), h = p.target.Height();
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, p.msFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, p.target.Framebuffer());
    // Only colour is resolved; the depth in the plain target is not what the camera drew with.
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // The samples are not wanted again; telling GL spares a software renderer the copy back.
    const GLenum attachments[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_STENCIL_ATTACHMENT};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, p.msFbo);
    glInvalidateFramebuffer(GL_READ_FRAMEBUFFER, 2, attachments);
    // Leaves the plain target bound, so anything drawn next goes on top of the resolved picture
    // and not into the discarded samples.
    p.target.Bind();
}

// Prepares the target and fixed GL state for one camera. With an image, the camera fills the whole
// image and rect is not used; without one, it draws straight to the screen inside rect, given as
// x, y, width and height.
void GlRenderDevice::BeginCamera(CameraClear clear, const Color& colour, const glm::ivec4& rect,
                                 RenderTarget* image) {
    const bool keepsUnder = clear == CameraClear::kDepthOnly || clear == CameraClear::kNothing;
    // Drops a resolve left by an earlier camera, so EndCamera cannot copy samples this camera did
    // not draw.
    resolvePending_ = nullptr;
    if (image) {
        image->Bind();
        if (const int samples = Multisamples(); samples > 0) {
            // Sample buffers belong to pool entries, so the image is matched by address against
            // the pool. An image that did not come from AcquireImage is drawn without
            // multisampling.
            auto it = std::find_if(targets_.begin(), targets_.end(),
                                   [image](const auto& t) { return &t->target == image; });
            if (it != targets_.end() && MakeMultisampled(**it, samples)) {
                resolvePending_ = it->get();
                glBindFramebuffer(GL_FRAMEBUFFER, resolvePending_->msFbo);
            }
        }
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
        // The viewport does not limit glClear, only the scissor does. Without it, a camera
        // covering half the screen would wipe the other half as well.
        glScissor(rect.x, rect.y, rect.z, rect.w);
        glEnable(GL_SCISSOR_TEST);
    }
    glDepthMask(GL_TRUE);
    glClearDepthf(1.0f);
    switch (clear) {
        case CameraClear::kSolidColor:
        case CameraClear::kSky:
            glClearColor(colour.r, colour.g, colour.b, colour.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClear::kDepthOnly:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClear::kNothing:
            // A pooled image still holds the depth of whatever used it before, so it is cleared
            // even here. On the screen, colour and depth are both left as they are.
            if (image) glClear(GL_DEPTH_BUFFER_BIT);
            break;
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Clockwise triangles are the front ones, the reverse of GL's default. Draw relies on this
    // when it turns back-face culling on.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
}

GlRenderDevice::ShadowMap::~ShadowMap() {
    if (fbo != 0) glDeleteFramebuffers(1, &fbo);
    if (depth != 0) glDeleteTextures(1, &depth);
}

namespace {
// The lit shader reads the shadow map here; materials bind their textures from unit 0 up.
constexpr int kShadowUnit = 7;
const std::string kLitName = BuiltinShaders::kLit;
const std::string kShadowDepthName = BuiltinShaders::kShadowDepth;
}  // namespace

// Ensures a depth map of this size, keeping the current one if it fits. A refused size is
// remembered, so asking again each frame neither retries nor logs until a different size is tried.
// The old map is replaced only after the new one proves complete.
bool GlRenderDevice::MakeShadowMap(int size) {
    if (shadowMap_ && shadowMap_->size == size) return true;
    if (size == refusedShadowSize_) return false;
    GLint most = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
    // A power of two shares no bits with the number below it: 1024 & 1023 is 0, while 1000 & 999
    // is 992 and is refused.
    const bool powerOfTwo = size > 0 && (size & (size - 1)) == 0;
    if (!powerOfTwo || size < 256 || size > 4096 || size > most) {
        refusedShadowSize_ = size;
        runtime_.GetLog().Error("render: a shadow map of " + std::to_string(size) +
                                " texels a side cannot be used (a power of two from 256 to " +
                                std::to_string(std::min(4096, static_cast<int>(most))) +
                                "); drawing without shadows");
        return false;
    }
    auto map = std::make_unique<ShadowMap>();
    glGenTextures(1, &map->depth);
    glBindTexture(GL_TEXTURE_2D, map->depth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Lookups return the result of a depth comparison instead of the depth. ES 3.0 also allows
    // linear filtering of a depth texture only with this mode on, so the filters above depend on
    // it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &map->fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, map->fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, map->depth, 0);
    const GLenum none = GL_NONE;
    // The framebuffer has depth and no colour image, so colour output and reading are both
    // switched off.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    const bool clean = WASP_GL_CHECK("shadow map");
    BindScreen();
    if (status != GL_FRAMEBUFFER_COMPLETE || !clean) {
        refusedShadowSize_ = size;
        runtime_.GetLog().Error("render: no shadow map of " + std::to_string(size) +
                                " texels a side (status " + std::to_string(status) +
                                "); drawing without shadows");
        return false;
    }
    map->size = size;
    shadowMap_ = std::move(map);
    return true;
}

// Starts the depth pass seen from the light. Call EndShadows only after this returned true, as it
// uses shadowMap_ without checking it. After false, shadowOn_ stays off and lit programs are told
// to draw without shadows.
bool GlRenderDevice::BeginShadows(const Mat4& lightViewProjection, int size) {
    shadowOn_ = false;
    if (!MakeShadowMap(size)) return false;
    // Not read while it is drawn into.
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowMap_->fbo);
    glViewport(0, 0, size, size);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glClearDepthf(1.0f);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Both faces, pushed back by their slope, so lit surfaces do not shadow themselves.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    // The scale applies first, then the shift: -1 becomes -0.5 and then 0, and 1 becomes 0.5 and
    // then 1. Depth is mapped along with x and y, because the comparison needs it in the same 0 to
    // 1 range as the stored values.
    const Mat4 toTexture =
        glm::scale(glm::translate(Mat4(1.0f), Vec3(0.5f)), Vec3(0.5f));  // -1..1 to 0..1
    shadowMatrix_ = toTexture * lightViewProjection;
    return true;
}

void GlRenderDevice::EndShadows() {
    // Left on, the offset would push every later surface back in depth too.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, shadowMap_->depth);
    glActiveTexture(GL_TEXTURE0);
    BindScreen();
    shadowOn_ = true;
    // Lit programs take the new shadow with the next camera's lights.
    ++lightsGeneration_;
}

// Compares programs, not names, so a material that names the lit shader in another way still
// counts. If the lit program is missing the answer is false, which also keeps two null results
// from passing as a match.
bool GlRenderDevice::CastsShadow(const Material& material) {
    const ShaderProgram* lit = ProgramFor(kLitName, nullptr);
    return lit && ProgramFor(material.ShaderName(), nullptr) == lit;
}

void GlRenderDevice::ApplyShadow(const ShaderProgram& program) {
    static const std::string kOn = "uShadowOn", kMap = "uShadowMap", kMatrix = "uShadowMatrix";
    // Set even when off: the sampler's unit must differ from the material's textures.
    program.SetInt(kMap, kShadowUnit);
    program.SetInt(kOn, shadowOn_ ? 1 : 0);
    if (!shadowOn_) return;
    program.SetMat4(kMatrix, shadowMatrix_);
}

// Sorts the scene's lights for the coming camera. Only the strongest directional light is kept,
// and on a tie the earlier one wins: intensities 0.8, 1.2 and 1.2 select the second. The remaining
// lights go into the spot list, a point light being a spot with a full 360 degree cone.
void GlRenderDevice::SetLights(const std::vector<Light*>& lights, const Vec3& ambient,
                               const Vec3& viewer) {
    lights_.ambientColor = ambient;
    lights_.hasDirectional = false;
    lights_.spots.clear();
    const Light* sun = nullptr;
    for (const Light* l : lights) {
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
        lights_.spots.push_back(s);
    }
    if (sun) {
        lights_.hasDirectional = true;
        lights_.directionalDirection = sun->GetTransform().Forward();
        lights_.directionalColor = Vec3(sun->color);
        lights_.directionalIntensity = sun->intensity;
    }
    // Uniforms set for an earlier camera or frame are stale now.
    ++lightsGeneration_;
    // The choice nearest the viewer is the starting one; UseLightsNearest and UseLightsReaching
    // can narrow it before individual draws.
    currentLights_ = lights_.Nearest(viewer);
}

// Changes only the choice, not the generation. Draw compares choices as well, so a program is
// updated only if its last selection differs from this one.
void GlRenderDevice::UseLightsNearest(const Vec3& point) {
    currentLights_ = lights_.Nearest(point);
}

void GlRenderDevice::UseLightsReaching(const Vec3& centre, float radius) {
    currentLights_ = lights_.Reaching(centre, radius);
}

// Returns a program owned by shaders_, or null. The fallback serves an empty name only; a named
// shader that fails gives null and is not replaced. Cached pointers are valid for one generation
// of shaders_, so the cache is emptied whenever that number moves.
ShaderProgram* GlRenderDevice::ProgramFor(const std::string& shaderName, const char* fallback) {
    // Materials name shaders loosely ("lit", a path); the canonical name is found once per
    // name, so a draw needs no string work.
    if (programsGeneration_ != shaders_.Generation()) {
        programs_.clear();
        programsGeneration_ = shaders_.Generation();
    }
    if (shaderName.empty()) {
        if (!fallback) return nullptr;
        auto program = shaders_.Get(fallback);
        return program ? program.Value() : nullptr;
    }
    auto it = programs_.find(shaderName);
    if (it != programs_.end()) return it->second;
    const std::string name = ShaderNames::Canonical(shaderName);
    auto program = shaders_.Get(name);
    // The "source:" key limits reading the files to one attempt per name, so a missing shader does
    // not cause file access on every draw.
    if (!program && ShaderNames::IsAssetPath(name) && reported_.insert("source:" + name).second) {
        // A custom shader not loaded with a material file is read on first use.
        AssetStore& assets = runtime_.Assets();
        Result<std::string> vertex = assets.ReadText(name + ".vert");
        // A failed vertex read is carried over into fragment, so the single test below covers both
        // files.
        Result<std::string> fragment =
            vertex ? assets.ReadText(name + ".frag") : Result<std::string>(vertex.AsStatus());
        if (fragment) {
            shaders_.Register(name, *vertex, *fragment);
            program = shaders_.Get(name);
            // Registering can change the generation. Clearing the cache and recording the new
            // number here keeps older pointers out and saves the next call from emptying it again.
            programs_.clear();
            programsGeneration_ = shaders_.Generation();
        }
    }
    // Failures are not cached, so a name that fails now can still succeed after its shader is
    // registered.
    if (!program) return nullptr;
    programs_.emplace(shaderName, program.Value());
    return program.Value();
}

// Shared meshes are uploaded once and cached by address, while streamed ones all go through the
// single stream_. The pointer for a streamed mesh is therefore good only until the next streamed
// request overwrites it.
const GpuMesh* GlRenderDevice::MeshFor(const DrawRequest& request) {
    if (request.shared) {
        const std::shared_ptr<const Mesh>& shared = *request.shared;
        const Mesh* key = shared.get();
        auto it = meshes_.find(key);
        // A new mesh can be allocated at the address of a freed one. The entry's weak owner then
        // no longer locks to the same pointer, so the stale GPU copy is replaced and not drawn in
        // its place.
        if (it == meshes_.end() || it->second.owner.lock() != shared) {
            auto up = GpuMesh::Upload(*key);
            if (!up) {
                ReportOnce("mesh:" + key->name,
                           "render: mesh '" + key->name + "' cannot be drawn: " + up.Error());
                return nullptr;
            }
            MeshEntry entry{shared, up.TakeValue()};
            it = meshes_.insert_or_assign(key, std::move(entry)).first;
            // Forget meshes that are gone.
            if (meshes_.size() > 64) {
                for (auto m = meshes_.begin(); m != meshes_.end();)
                    m = m->second.owner.expired() ? meshes_.erase(m) : std::next(m);
            }
        }
        return &it->second.mesh;
    }
    if (!request.streamed) return nullptr;
    // Updates the existing buffers when there are any; the first streamed mesh takes the upload
    // path below.
    Status s = stream_.Valid() ? stream_.Update(*request.streamed) : Status::Success();
    if (!stream_.Valid()) {
        auto up = GpuMesh::Upload(*request.streamed);
        if (up)
            stream_ = up.TakeValue();
        else
            s = Status::Failure(up.Error());
    }
    if (!s) {
        ReportOnce("stream", "render: streamed mesh cannot be drawn: " + s.Error());
        return nullptr;
    }
    return &stream_;
}

// Draws one mesh and returns its triangle count, or 0 when the program or mesh is unavailable; 36
// indices count as 12. request.material must not be null. The shadow pass takes the short path,
// with only the two matrices set, and keeps the culling and offset state from BeginShadows.
long GlRenderDevice::Draw(const CameraView& view, const DrawRequest& request) {
    const Material& material = *request.material;
    if (view.ShadowPass()) {
        ShaderProgram* depth = ProgramFor(kShadowDepthName, nullptr);
        const GpuMesh* mesh = depth ? MeshFor(request) : nullptr;
        if (!mesh) return 0;
        static const std::string kViewProjection = "uViewProjection", kModel = "uModel";
        depth->Use();
        depth->SetMat4(kViewProjection, view.ViewProjection());
        depth->SetMat4(kModel, request.model);
        mesh->Draw();
        return static_cast<long>(mesh->IndexCount() / 3);
    }
    ShaderProgram* program = ProgramFor(material.ShaderName(), nullptr);
    if (!program) {
        const std::string name = ShaderNames::Canonical(material.ShaderName());
        if (reported_.insert("shader:" + name).second) {
            // ProgramFor gives only null on failure, so the shader is asked for again to get the
            // error text.
            auto failed = shaders_.Get(name);
            runtime_.GetLog().Error(
                "render: shader '" + name + "' of material '" + material.Name() +
                "' cannot be used: " + (failed ? std::string("unknown") : failed.Error()));
        }
        return 0;
    }
    const GpuMesh* mesh = MeshFor(request);
    if (!mesh) return 0;

    static const std::string kViewProjection = "uViewProjection", kModel = "uModel",
                             kNormalMatrix = "uNormalMatrix", kSpotCount = "uSpotCount";
    const ShaderProgram& p = *program;
    p.Use();
    if (p.HasUniform(kSpotCount)) {
        // Light uniforms are set again only when this program last saw other lights.
        AppliedLights& applied = lightsApplied_[&p];
        if (applied.generation != lightsGeneration_ || !(applied.choice == currentLights_)) {
            lights_.Apply(p, currentLights_);
            ApplyShadow(p);
            applied.generation = lightsGeneration_;
            applied.choice = currentLights_;
        }
    }
    p.SetMat4(kViewProjection, view.ViewProjection());
    p.SetMat4(kModel, request.model);
    const GLint normalMatrix = p.UniformLocation(kNormalMatrix);
    if (normalMatrix >= 0) {
        // Normals need the inverse transpose to stay perpendicular under uneven scaling: a model
        // stretched 2 times in x scales a normal's x by 0.5. The model's upper 3x3 part must be
        // invertible.
        const glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(request.model)));
        glUniformMatrix3fv(normalMatrix, 1, GL_FALSE, &n[0][0]);
    }
    binder_.Apply(material, p, request.mainTexture);
    // Has to follow the binder, so that the zero scale overrides the value taken from the
    // material.
    if (!runtime_.Get<RenderSettings>().normalMaps) {
        static const std::string kBumpScale = "_BumpScale";
        p.SetFloat(kBumpScale, 0.0f);
    }
    MaterialBinder::ApplyBlendMode(material.GetBlendMode());
    // Overlays may flip y for pixel coordinates, which turns the winding round.
    if (request.twoSided || view.Overlay())
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    if (view.Overlay())
        glDisable(GL_DEPTH_TEST);
    else
        glEnable(GL_DEPTH_TEST);
    mesh->Draw();
    return static_cast<long>(mesh->IndexCount() / 3);
}

// Hands out an idle image of exactly this size or makes one. It stays reserved until
// ReleaseImages. Entries are held by pointer, so the returned address survives the vector growing
// or losing other entries.
Result<RenderTarget*> GlRenderDevice::AcquireImage(int width, int height) {
    for (auto& t : targets_)
        if (!t->inUse && t->target.Width() == width && t->target.Height() == height) {
            t->inUse = true;
            return &t->target;
        }
    auto made = RenderTarget::Create(width, height, true);
    if (!made) return made.AsStatus();
    targets_.push_back(std::make_unique<PooledTarget>());
    targets_.back()->target = made.TakeValue();
    targets_.back()->inUse = true;
    // Keep the pool small when viewports change size.
    if (targets_.size() > 8) {
        auto it =
            std::find_if(targets_.begin(), targets_.end(), [](const auto& t) { return !t->inUse; });
        if (it != targets_.end()) targets_.erase(it);
    }
    return &targets_.back()->target;
}

// Frees no GPU memory, only the reservations. Pointers from AcquireImage must not be used after
// this, as the same image may be handed to someone else.
void GlRenderDevice::ReleaseImages() {
    for (auto& t : targets_) t->inUse = false;
}

RenderTarget GlRenderDevice::ScreenView(const glm::ivec4& rect) const {
    return RenderTarget::View(ScreenFramebuffer(), rect.x, rect.y, rect.z, rect.w);
}

// Runs source through a material's shader into destination, or through the plain blit shader when
// the material is null or names no shader. With over set, the result is composed over what is
// there instead of replacing it. An invalid source or destination counts as nothing to do, not as
// a failure.
Status GlRenderDevice::Blit(const RenderTarget& source, const RenderTarget& destination,
                            const Material* material, bool over) {
    if (!source.Valid() || !destination.Valid()) return Status::Success();
    // Such a view only wraps the screen's framebuffer and offers no texture for the pass to
    // sample.
    if (source.IsView()) return Status::Failure("an image step cannot read the screen");
    const Material& m = material ? *material : plain_;
    ShaderProgram* program = ProgramFor(m.ShaderName(), BuiltinShaders::kBlit);
    if (!program) {
        const std::string name = ShaderNames::Canonical(m.ShaderName());
        auto made = shaders_.Get(name.empty() ? BuiltinShaders::kBlit : name);
        const std::string error = made ? std::string("unknown") : made.Error();
        ReportOnce("shader:" + name, "render: shader '" + name + "' of material '" + m.Name() +
                                         "' cannot be used: " + error);
        return Status::Failure(error);
    }
    glDisable(GL_SCISSOR_TEST);  // a pass is clipped by it too
    const Status ran =
        pass_.Run(source.ColourTexture(), destination, *program, m, binder_,
                  over ? FullScreenPass::Compose::kOver : FullScreenPass::Compose::kReplace);
    return ran ? Status::Success() : Status::Failure(ran.Error());
}

// In a window, this reads the kept picture, so it works after the swap too. Before the first
// BeginFrame has made that picture, the image returned is empty.
Image GlRenderDevice::ReadFrame() {
    context_->MakeCurrent();
    if (kind_ == RenderBackend::kWindow)
        return windowScreen_.Valid() ? windowScreen_.ReadPixels() : Image();
    return context_->ReadPixels();
}

// Begins a read of the current screen that FinishFrameRead collects later. Width and height are
// filled in before the read starts, so they are set even if starting fails, but stay untouched
// when the window has no picture yet.
Status GlRenderDevice::StartFrameRead(std::uint64_t tag, int& width, int& height) {
    context_->MakeCurrent();
    const bool window = kind_ == RenderBackend::kWindow;
    if (window && !windowScreen_.Valid()) return Status::Failure("no picture yet");
    width = window ? windowScreen_.Width() : context_->Width();
    height = window ? windowScreen_.Height() : context_->Height();
    const Status started = readback_.Start(ScreenFramebuffer(), width, height, tag);
    return started ? Status::Success() : Status::Failure(started.Error());
}

bool GlRenderDevice::FinishFrameRead(Image& out, std::uint64_t& tag, bool wait) {
    // Finishing may happen between frames, when another context could be current, so this one is
    // selected first.
    context_->MakeCurrent();
    return readback_.Finish(out, tag, wait);
}

}  // namespace engine
