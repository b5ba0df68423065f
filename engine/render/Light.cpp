/*
 * Describes the light's fields to the type system and registers the light with the RenderSystem
 * for as long as it is enabled.
 */
#include "engine/render/Light.h"

#include "engine/core/Runtime.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/RenderSystem.h"

namespace engine {

void Light::Describe(TypeBuilder<Light>& t) {
    t.Field("type", &Light::type)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range)
        .Field("spotAngleDegrees", &Light::spotAngleDegrees);
}

void Light::OnEnabled() { GetRuntime().Get<RenderSystem>().Register(this); }

void Light::OnDisabled() {
    // Find may give null, and then there is nothing to leave.
    if (auto* rs = GetRuntime().Find<RenderSystem>()) rs->Unregister(this);
}

}  // namespace engine
