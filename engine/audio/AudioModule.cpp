/*
 * Connects audio to the engine in three separate steps: component types go to the registry, loader
 * functions to the asset store, and the AudioSystem service to the runtime.
 */
#include "engine/audio/AudioModule.h"

#include "engine/audio/AudioClipLoader.h"
#include "engine/audio/AudioCue.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixerAsset.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/AssetStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

void AudioModule::RegisterTypes(TypeRegistry& registry) const {
    registry.Register<AudioSource>("AudioSource");
    registry.Register<AudioListener>("AudioListener");
    registry.Register<AudioCue>("AudioCue");
}

// The template argument is the asset type a loader produces, which ties each Load function to its
// type.
void AudioModule::RegisterLoaders(AssetStore& assets) const {
    assets.RegisterLoader<AudioClip>(&AudioClipLoader::Load);
    assets.RegisterLoader<AudioMixerAsset>(&AudioMixerAsset::Load);
}

void AudioModule::Install(Runtime& runtime) const { runtime.Install<AudioSystem>(); }

}  // namespace engine
