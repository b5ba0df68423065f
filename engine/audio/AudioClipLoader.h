#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Result.h"

namespace engine {

class AssetStore;

// Audio clip assets: WAV (16-bit PCM) or Ogg Vorbis (.ogg) files under the assets folder, or
// test sounds generated from a
// "gen:kind:frequency:seconds" name (sine, noise, silence; chirp takes "startHz-endHz").
class AudioClipLoader {
  public:
    static constexpr const char* kGeneratedPrefix = "gen:";

    static Result<std::shared_ptr<AudioClip>> Load(AssetStore& assets, const std::string& path);
    // A failure with a reason for a malformed name.
    static Result<std::shared_ptr<AudioClip>> Generate(const std::string& spec);
};

}  // namespace engine
