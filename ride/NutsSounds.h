/*
 * Declares a sound component driven by collisions: the first run fills the source reference, and
 * the collision handler later plays the clip through it.
 */
#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeBuilder.h"

namespace ride {

// The nuts rattle whenever something touches them.
class NutsSounds : public engine::Component {
  public:
    static void Describe(engine::TypeBuilder<NutsSounds>& t);

    void OnFirstRun() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    // Overwritten at first run, so a source set in scene data does not last.
    engine::Ref<engine::AudioSource> audio;
    std::shared_ptr<const engine::AudioClip> nuts_sound;
};

}  // namespace ride
