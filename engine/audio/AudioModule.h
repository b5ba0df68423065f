#pragma once

#include "engine/core/Module.h"

namespace engine {

// The audio source and listener components and audio clip assets: "sounds/x.wav" (16-bit
// PCM), "sounds/x.ogg" (Ogg Vorbis) or generated
// "gen:kind:frequency:seconds" with kind sine, noise, chirp (frequency "start-end") or silence;
// mixer assets (AudioMixerAsset) from JSON declarations; the audio system, mixed at frame end.
class AudioModule : public Module {
  public:
    std::string_view Name() const override { return "audio"; }
    void RegisterTypes(TypeRegistry& registry) const override;
    void RegisterLoaders(AssetStore& assets) const override;
    void Install(Runtime& runtime) const override;
};

}  // namespace engine
