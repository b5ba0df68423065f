/*
 * Draws an eye's image through one material kept in class-wide state. OnFirstRun builds it ahead
 * of the first image when distortion is on, and OnRenderImage rebuilds it when the strengths
 * change. Each component remembers in initStrengthX and initStrengthY the strengths it last built
 * with.
 */
#include "vr/NewLensCorrection.h"

#include "engine/core/Runtime.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"

namespace vr {

void NewLensCorrection::Describe(engine::TypeBuilder<NewLensCorrection>& t) {
    t.Field("strengthX", &NewLensCorrection::strengthX);
    t.Field("strengthY", &NewLensCorrection::strengthY);
    t.Field("LensCorrectionShader", &NewLensCorrection::LensCorrectionShader);
    t.Field("useDistortion", &NewLensCorrection::useDistortion);
}

// Returns the slot itself by reference, so callers can fill or reset the material for all eyes.
std::shared_ptr<engine::Material>& NewLensCorrection::SharedMaterial() {
    return engine::Runtime::Current().ClassState<ClassWide>().LensCorrectionMaterial;
}

int NewLensCorrection::MaterialsCreated() {
    return engine::Runtime::Current().ClassState<ClassWide>().materialsCreated;
}

void NewLensCorrection::OnFirstRun() {
    if (useDistortion && !SharedMaterial()) CreateMaterial();
}

void NewLensCorrection::CreateMaterial() {
    auto& shared = SharedMaterial();
    // A material already in the slot is kept, which is why OnRenderImage must empty it first to
    // force a rebuild.
    if (shared) return;
    initStrengthX = strengthX;
    initStrengthY = strengthY;
    // Lives for the whole run in class-wide state, so scene changes never drop it.
    shared = std::make_shared<engine::Material>(LensCorrectionShader);
    shared->SetName("LensCorrection");
    shared->SetFloat("_k", strengthX);
    shared->SetFloat("_kcube", strengthY);
    ++GetRuntime().ClassState<ClassWide>().materialsCreated;
}

bool NewLensCorrection::OnRenderImage(engine::RenderTarget& source,
                                      engine::RenderTarget& destination) {
    if (!Enabled()) return false;
    // Strengths reach the shader only when the material is built, so changing strengthX from 0.55
    // to 0.6 has to drop the old one.
    if (initStrengthX != strengthX || initStrengthY != strengthY) SharedMaterial().reset();
    CreateMaterial();
    auto& renderer = GetRuntime().Get<engine::RenderSystem>();
    // The device reports a failed pass once; the eye keeps its last picture.
    (void)renderer.Blit(source, destination, useDistortion ? SharedMaterial().get() : nullptr);
    return true;
}

}  // namespace vr
