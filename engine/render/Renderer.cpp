/*
 * Keeps a renderer listed with the RenderSystem while it is enabled, and draws its meshes with the
 * right material. The own instance comes first, then the shared material, then a common "Lit"
 * fallback.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Runtime.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/CameraView.h"
#include "engine/render/RenderSystem.h"

namespace engine {

void Renderer::Describe(TypeBuilder<Renderer>& t) {
    t.Field("material", &Renderer::material);
    t.Field("castShadows", &Renderer::castShadows);
}

Material& Renderer::GetMaterial() {
    if (!instance_) {
        // The copy is taken once, so later changes to the shared material do not reach it. "Wood"
        // becomes "Wood (Instance)"; an unnamed material stays unnamed.
        instance_ =
            material ? std::make_shared<Material>(*material) : std::make_shared<Material>("Lit");
        if (!instance_->Name().empty()) instance_->SetName(instance_->Name() + " (Instance)");
    }
    return *instance_;
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> shared) {
    material = std::move(shared);
    // References handed out by GetMaterial end here. Assigning the `material` field directly skips
    // this step, and an existing instance then goes on drawing.
    instance_.reset();
}

const Material* Renderer::DrawingMaterial() const {
    return instance_ ? instance_.get() : material.get();
}

// A box of no size at the object's position.
Bounds Renderer::WorldBounds() const {
    Vec3 p = GetTransform().Position();
    return Bounds{p, p};
}

void Renderer::Render(const CameraView&) {}

namespace {
const Material& Drawing(const Material* own) {
    // Built on the first draw without a material and shared by all renderers after that.
    static const Material fallback("Lit");
    return own ? *own : fallback;
}
}  // namespace

void Renderer::DrawMesh(const CameraView& view, const std::shared_ptr<const Mesh>& kept) const {
    view.DrawMesh(kept, Drawing(DrawingMaterial()), GetTransform().LocalToWorldMatrix());
}

void Renderer::DrawMesh(const CameraView& view, const Mesh& streamed) const {
    view.DrawMesh(streamed, Drawing(DrawingMaterial()), GetTransform().LocalToWorldMatrix());
}

Bounds Renderer::ToWorld(const Bounds& local) const {
    return local.Transformed(GetTransform().LocalToWorldMatrix());
}

void Renderer::OnEnabled() { GetRuntime().Get<RenderSystem>().Register(this); }

void Renderer::OnDisabled() {
    // Find may give null, in which case there is no list to leave.
    if (auto* rs = GetRuntime().Find<RenderSystem>()) rs->Unregister(this);
}

}  // namespace engine
