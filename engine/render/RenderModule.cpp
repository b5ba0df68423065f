/*
 * Plugs the render layer into the engine: types and loaders go to their registries, and each
 * runtime gets the settings and the system that reads them every frame.
 */
#include "engine/render/RenderModule.h"

#include "engine/core/Runtime.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTypes.h"

namespace engine {

void RenderModule::RegisterTypes(TypeRegistry& registry) const { RegisterRenderTypes(registry); }

void RenderModule::RegisterLoaders(AssetStore& assets) const { RegisterRenderLoaders(assets); }

void RenderModule::Install(Runtime& runtime) const {
    runtime.Install<RenderSettings>();
    runtime.Install<RenderSystem>();
}

}  // namespace engine
