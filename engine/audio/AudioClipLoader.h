#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"

namespace engine {

class AssetStore;

// Audio clip assets: WAV (16-bit PCM) or Ogg Vorbis (.ogg) files under the assets folder, or
// test sounds generated from a
// "gen:kind:frequency:seconds" name (sine, noise, silence; chirp takes "startHz-endHz").
class AudioClipLoader {
  public:
    static constexpr const char* kGeneratedPrefix = "gen:";

    static std::shared_ptr<AudioClip> Load(AssetStore& assets, const std::string& path,
                                           std::string& error);
    // Null with a reason for a malformed name.
    static std::shared_ptr<AudioClip> Generate(const std::string& spec, std::string& error);
};

}  // namespace engine
