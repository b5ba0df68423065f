#pragma once

namespace engine {

class TypeRegistry;
class AssetStore;

// The audio source and listener components and audio clip assets: "sounds/x.wav" (16-bit
// PCM), "sounds/x.ogg" (Ogg Vorbis) or generated
// "gen:kind:frequency:seconds" with kind sine, noise, chirp (frequency "start-end") or silence;
// mixer assets (AudioMixerAsset) from JSON declarations.
void RegisterAudioTypes(TypeRegistry& registry);
void RegisterAudioLoaders(AssetStore& assets);

}  // namespace engine
