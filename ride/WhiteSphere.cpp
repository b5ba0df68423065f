/*
 * Shows a white sphere on cue and raises its tint alpha frame by frame up to kMaxTint. The alpha
 * in the material is itself the progress of the fade, and needUpdate tells whether it is still
 * running.
 */
#include "ride/WhiteSphere.h"

#include "engine/core/Runtime.h"

namespace ride {

void WhiteSphere::Describe(engine::TypeBuilder<WhiteSphere>& t) {
    t.Field("whiteSphere", &WhiteSphere::whiteSphere);
    t.Field("needUpdate", &WhiteSphere::needUpdate);
    t.Field("speed", &WhiteSphere::speed);
    t.Method("OnSphere", &WhiteSphere::OnSphere);
    t.Method("OffSphere", &WhiteSphere::OffSphere);
}

void WhiteSphere::OnCreated() {
    engine::Renderer* r = whiteSphere ? whiteSphere->GetComponent<engine::Renderer>() : nullptr;
    if (r) {
        matOwner_ = engine::Ref<engine::Renderer>(r);
        r->GetMaterial();
    } else {
        GetRuntime().GetLog().Error("WhiteSphere on '" + Owner().Name() +
                                    "': whiteSphere has no renderer; the flash does nothing");
    }
    // Starts hidden, whether or not a renderer was found.
    if (whiteSphere) whiteSphere->SetActive(false);
}

// Asks the renderer each time instead of keeping a pointer; null when there is no renderer.
engine::Material* WhiteSphere::WhiteMat() const {
    return matOwner_ ? &matOwner_->GetMaterial() : nullptr;
}

void WhiteSphere::OnSphere() {
    if (whiteSphere) whiteSphere->SetActive(true);
    // Alpha goes back to zero, so a repeated cue restarts the rise.
    if (engine::Material* m = WhiteMat())
        m->SetColor(engine::Material::kTintColor, engine::Color(1.0f, 1.0f, 1.0f, 0.0f));
    needUpdate = true;
}

void WhiteSphere::OffSphere() {
    needUpdate = false;
    if (whiteSphere) whiteSphere->SetActive(false);
}

void WhiteSphere::OnUpdate() {
    if (!needUpdate) return;
    engine::Material* m = WhiteMat();
    if (!m) {
        needUpdate = false;
        return;
    }
    const float a = m->GetColor(engine::Material::kTintColor).a;
    if (a >= kMaxTint) {
        needUpdate = false;
        return;
    }
    const float s = GetRuntime().GetTime().deltaTime * speed;
    // At speed 12 and a frame of 0.01 s the step is 0.12: alpha goes 0.12, 0.24, 0.36, 0.48, then
    // 0.60 would overshoot, so it is set to 0.5 and the updates end.
    if (a + s > kMaxTint) {
        m->SetColor(engine::Material::kTintColor, engine::Color(1.0f, 1.0f, 1.0f, kMaxTint));
        needUpdate = false;
    } else {
        m->SetColor(engine::Material::kTintColor, engine::Color(1.0f, 1.0f, 1.0f, a + s));
    }
}

}  // namespace ride
