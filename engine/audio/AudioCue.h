#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace engine {

template <class T>
class TypeBuilder;

// A sound a clip event starts by name: "PlayCue" with this cue's name plays `clip` once on the
// audio source of `source` (its own object when empty). A stage clip on the rig can so sound a
// petard where the petard is. Other names are for the other cues on the object.
class AudioCue : public Component {
  public:
    static void Describe(TypeBuilder<AudioCue>& t);

    std::string cue;
    std::shared_ptr<const AudioClip> clip;
    Ref<SceneObject> source;
    float volume = 1.0f;  // times the source's own volume

    void PlayCue(std::string name);
};

}  // namespace engine
