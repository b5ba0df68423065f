/*
 * Fades by rewriting the alpha of one material at the end of each frame. OnCreated finds the
 * renderer once, and FadeIn and FadeOut both run Ramp, which differs only in direction and in what
 * it does at the end. Without a renderer the ramp still runs its time but colours nothing.
 */
#include "ride/FadeScript.h"

#include "engine/core/Runtime.h"
#include "engine/core/Waits.h"

namespace ride {

void FadeScript::Describe(engine::TypeBuilder<FadeScript>& t) {
    t.Field("timeFadeIn", &FadeScript::timeFadeIn);
    t.Field("timeFadeOut", &FadeScript::timeFadeOut);
    t.Field("fadeObj", &FadeScript::fadeObj);
    t.Method("FadeIn", &FadeScript::FadeIn);
    t.Method("FadeOut", &FadeScript::FadeOut);
}

void FadeScript::OnCreated() {
    engine::Renderer* r = fadeObj ? fadeObj->GetComponent<engine::Renderer>() : nullptr;
    if (!r) {
        GetRuntime().GetLog().Error("FadeScript on '" + Owner().Name() +
                                    "': fadeObj has no renderer; the fades do nothing");
        return;
    }
    matOwner_ = engine::Ref<engine::Renderer>(r);
    r->GetMaterial();  // makes the object's own instance now
}

engine::Material* FadeScript::Mat() const {
    return matOwner_ ? &matOwner_->GetMaterial() : nullptr;
}

engine::Sequence FadeScript::FadeIn() { return Ramp(true); }
engine::Sequence FadeScript::FadeOut() { return Ramp(false); }

// The director runs FadeOut on its own component, so the steps look this one up afresh.
engine::Sequence FadeScript::Ramp(bool cover) {
    engine::Ref<FadeScript> self(this);
    engine::Runtime& runtime = GetRuntime();
    if (fadeObj) fadeObj->SetActive(true);
    float timer = 0.0f;
    // Red, green and blue are read once at the start; the steps change only the alpha.
    engine::Color c = Mat() ? Mat()->GetColor() : engine::Color(0.0f, 0.0f, 0.0f, 1.0f);
    co_await engine::EndOfFrame{};
    for (;;) {
        // The component may have been destroyed during the wait, so this test comes before any
        // member is touched.
        if (!self) co_return;
        timer += runtime.GetTime().deltaTime;
        // Read again at each step, so a changed time takes effect in mid-fade.
        const float duration = cover ? timeFadeIn : timeFadeOut;
        const float share = timer / duration;
        if (engine::Material* m = Mat())
            m->SetColor(engine::Color(c.r, c.g, c.b, cover ? share : 1.0f - share));
        if (timer <= duration) {
            co_await engine::EndOfFrame{};
            continue;
        }
        // Only clearing hides the object; after covering it stays active to keep the view covered.
        if (!cover && fadeObj) fadeObj->SetActive(false);
        co_return;
    }
}

}  // namespace ride
