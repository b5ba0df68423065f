/*
 * Gives a voice three clips, each with a method that passes it to the inherited PlayOnce.
 */
#pragma once

#include <memory>

#include "engine/core/TypeBuilder.h"
#include "ride/VoiceBase.h"

namespace ride {

// The first girl's voice.
class Female1Sounds : public VoiceBase {
  public:
    static void Describe(engine::TypeBuilder<Female1Sounds>& t);

    void Amazed() { PlayOnce(amazed); }
    void Attack1() { PlayOnce(attack1); }
    void Attack2() { PlayOnce(attack2); }

    // The clip pointers start null until they are set from outside.
    std::shared_ptr<const engine::AudioClip> amazed;
    std::shared_ptr<const engine::AudioClip> attack1;
    std::shared_ptr<const engine::AudioClip> attack2;
};

}  // namespace ride
