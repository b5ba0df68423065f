/*
 * Copies a scene's ambient, sky and fog values into the shared RenderSettings service. This
 * happens once per enabling: later changes to the fields wait for the next one, and disabling does
 * not bring the former values back.
 */
#include "engine/render/SceneRenderSettings.h"

#include "engine/core/Runtime.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/RenderSettings.h"

namespace engine {

void SceneRenderSettings::Describe(TypeBuilder<SceneRenderSettings>& t) {
    t.Field("ambientSkyColor", &SceneRenderSettings::ambientSkyColor)
        .Field("skyColor", &SceneRenderSettings::skyColor)
        .Field("fog", &SceneRenderSettings::fog)
        .Field("fogColor", &SceneRenderSettings::fogColor);
}

void SceneRenderSettings::OnEnabled() {
    RenderSettings& s = GetRuntime().Get<RenderSettings>();
    s.ambientSkyColor = ambientSkyColor;
    s.skyColor = skyColor;
    s.fog = fog;
    s.fogColor = fogColor;
}

}  // namespace engine
