#include "engine/audio/AudioModule.h"

#include "engine/audio/AudioClipLoader.h"
#include "engine/audio/AudioCue.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixerAsset.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/AssetStore.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

void RegisterAudioTypes(TypeRegistry& registry) {
    registry.Register<AudioSource>("AudioSource");
    registry.Register<AudioListener>("AudioListener");
    registry.Register<AudioCue>("AudioCue");
}

void RegisterAudioLoaders(AssetStore& assets) {
    assets.RegisterLoader<AudioClip>(&AudioClipLoader::Load);
    assets.RegisterLoader<AudioMixerAsset>(&AudioMixerAsset::Load);
}

}  // namespace engine
