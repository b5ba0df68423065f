/*
 * Keeps a list of particle systems, advances them from a frame hook and turns their particles into
 * quads for each camera view. Systems enter and leave through Add and Remove, and removal just
 * blanks a slot so that a walk in progress stays valid. Step closes the gaps afterwards. Drawing
 * starts once a render system has been found, which is tried at construction and again on each
 * step.
 */
#include "engine/particles/ParticleWorld.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"

namespace engine {

ParticleWorld::ParticleWorld(Runtime& runtime) : runtime_(runtime) {
    hookId_ =
        runtime_.AddFrameHook(FramePhase::Clips, [this] { Step(runtime_.GetTime().deltaTime); });
    ConnectRenderer();
}

ParticleWorld::~ParticleWorld() {
    runtime_.RemoveFrameHook(hookId_);
    // The render system may already be gone when it was made after this world.
    if (renderer_ && runtime_.Find<RenderSystem>() == renderer_) renderer_->RemoveDrawSource(this);
}

void ParticleWorld::ConnectRenderer() {
    // Once connected, the early return keeps this world from being added as a draw source twice.
    if (renderer_) return;
    renderer_ = runtime_.Find<RenderSystem>();
    if (renderer_) renderer_->AddDrawSource(this, DrawStage::kInCamera);
}

// Adding a listed system again does nothing. One that was removed gets a new slot at the end.
void ParticleWorld::Add(ParticleSystem* system) {
    if (std::find(systems_.begin(), systems_.end(), system) == systems_.end())
        systems_.push_back(system);
}

void ParticleWorld::Remove(ParticleSystem* system) {
    auto it = std::find(systems_.begin(), systems_.end(), system);
    if (it != systems_.end()) *it = nullptr;  // compacted by the next step
}

size_t ParticleWorld::SystemCount() const {
    return static_cast<size_t>(
        std::count_if(systems_.begin(), systems_.end(), [](auto* s) { return s != nullptr; }));
}

void ParticleWorld::Step(float dt) {
    ConnectRenderer();
    // The count is fixed up front and slots are read by index, so a system added during the walk
    // is harmless and waits for the next step.
    const size_t count = systems_.size();
    for (size_t i = 0; i < count; ++i) {
        ParticleSystem* s = systems_[i];
        if (s && !s->DestroyPending() && s->IsActiveAndEnabled()) s->Simulate(dt);
    }
    systems_.erase(std::remove(systems_.begin(), systems_.end(), nullptr), systems_.end());
}

void ParticleWorld::Draw(const CameraView& view) {
    if (view.Overlay()) return;
    // Billboards face the camera: its right and up axes in world space.
    const Vec3 right(view.view[0][0], view.view[1][0], view.view[2][0]);
    const Vec3 up(view.view[0][1], view.view[1][1], view.view[2][1]);
    static const Material material = [] {
        Material m("transparent");
        m.SetBlendMode(Material::BlendMode::kAlpha);
        return m;
    }();
    for (ParticleSystem* s : systems_) {
        // Blank slots can still be here when a system was removed after the last step.
        if (!s || s->DestroyPending() || !s->IsActiveAndEnabled() || s->ParticleCount() == 0)
            continue;
        if (!view.layerMask.Contains(s->Owner().Layer())) continue;
        scratch_.clear();
        scratch_.reserve(s->Particles().size() * 4);
        for (const Particle& p : s->Particles()) {
            Vec3 c = s->WorldPosition(p);
            // Half the size goes to either side of the centre: size 2 reaches 1 unit left and
            // right, making a quad 2 wide.
            Vec3 r = right * (0.5f * p.size);
            Vec3 u = up * (0.5f * p.size);
            Color col = s->DrawColor(p);
            scratch_.push_back({c - r - u, {0.0f, 0.0f}, col});
            scratch_.push_back({c - r + u, {0.0f, 1.0f}, col});
            scratch_.push_back({c + r + u, {1.0f, 1.0f}, col});
            scratch_.push_back({c + r - u, {1.0f, 0.0f}, col});
        }
        // The corners are already in world space, hence the identity matrix. One call per system
        // lets each bring its own texture.
        view.DrawQuads(scratch_, material, Mat4(1.0f), s->texture.get());
    }
}

}  // namespace engine
