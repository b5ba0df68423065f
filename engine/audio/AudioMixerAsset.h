#pragma once

#include <memory>
#include <string>

#include "engine/core/Result.h"

namespace engine {

class AssetStore;
class Runtime;
class AudioMixer;

// A scene's handle on the run's mixer. Its file declares the groups and exposed parameters the
// scene relies on; loading adds those missing to the mixer (the master parameters always exist):
//   {"groups": [{"name": "Voices", "parent": "Master"}],
//    "exposed": [{"name": "VoicesVolume", "group": "Voices", "property": "volume", "default": 1}]}
class AudioMixerAsset {
  public:
    AudioMixerAsset(Runtime& runtime, std::string path);

    const std::string& Path() const { return path_; }
    // The exposed parameters of the run's mixer; unknown names warn once.
    bool SetFloat(const std::string& name, float value) const;
    bool GetFloat(const std::string& name, float& value) const;
    AudioMixer& Mixer() const;

    // Loader: any path whose file holds the declaration above (an empty object is fine).
    static Result<std::shared_ptr<AudioMixerAsset>> Load(AssetStore& assets,
                                                         const std::string& path);

  private:
    Runtime& runtime_;
    std::string path_;
};

}  // namespace engine
