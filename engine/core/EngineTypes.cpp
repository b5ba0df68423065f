#include "engine/core/EngineTypes.h"

#include "engine/audio/AudioModule.h"
#include "engine/core/AssetStore.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/physics/PhysicsModule.h"

namespace engine {

void RegisterEngineTypes(TypeRegistry& registry) {
    registry.Register<Transform>("Transform");
    RegisterPhysicsTypes(registry);
    RegisterAudioTypes(registry);
}

void RegisterEngineLoaders(AssetStore& assets) {
    RegisterAudioLoaders(assets);
    assets.RegisterLoader<Template>(
        [](AssetStore& store, const std::string& path, std::string& error) {
            return SceneLoader::LoadTemplate(store, path, error);
        });
}

}  // namespace engine
