/*
 * Registers the engine's component types and asset loaders by handing the registry or the store to
 * each module in turn, with Transform added directly.
 */
#include "engine/core/EngineTypes.h"

#include "engine/anim/AnimModule.h"
#include "engine/audio/AudioModule.h"
#include "engine/canvas/CanvasTypes.h"
#include "engine/core/AssetStore.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/particles/ParticlesModule.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/render/RenderTypes.h"

namespace engine {

void RegisterEngineTypes(TypeRegistry& registry) {
    registry.Register<Transform>("Transform");
    RegisterPhysicsTypes(registry);
    RegisterAnimTypes(registry);
    RegisterParticleTypes(registry);
    RegisterAudioTypes(registry);
    RegisterRenderTypes(registry);
    RegisterCanvasTypes(registry);
}

// Must run before the first load of a plain path: a load without a loader is remembered as failed,
// and a loader registered afterwards is not tried for that path until ClearCache.
void RegisterEngineLoaders(AssetStore& assets) {
    RegisterAudioLoaders(assets);
    RegisterAnimLoaders(assets);
    RegisterRenderLoaders(assets);
    assets.RegisterLoader<Template>(
        [](AssetStore& store, const std::string& path, std::string& error) {
            return SceneLoader::LoadTemplate(store, path, error);
        });
}

}  // namespace engine
