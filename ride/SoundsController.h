/*
 * Pairs each clip slot with a cue method that hands it to the one-shot playback of VoiceBase. All
 * cues share the one inherited source.
 */
#pragma once

#include <memory>

#include "engine/core/TypeBuilder.h"
#include "ride/VoiceBase.h"

namespace ride {

// The wasp's own sound effects, one per stage-clip cue.
class SoundsController : public VoiceBase {
  public:
    static void Describe(engine::TypeBuilder<SoundsController>& t);

    // An unfilled slot silences only its own cue, since PlayOnce checks the clip.
    void StartFly() { PlayOnce(startFly); }
    void StopFly() { PlayOnce(stopFly); }
    void Fly() { PlayOnce(fly); }
    void Crawl() { PlayOnce(crawl); }
    void Collision() { PlayOnce(collision); }
    void Collision2() { PlayOnce(collision2); }
    void FanCollide() { PlayOnce(fanCollide); }
    void Bushes() { PlayOnce(bushes); }
    void Crunch() { PlayOnce(crunch); }
    void Turn() { PlayOnce(turn); }
    void TurnFast() { PlayOnce(turnFast); }
    void SlowIn() { PlayOnce(slowIn); }
    void SlowOut() { PlayOnce(slowOut); }
    void CatchCandy() { PlayOnce(catchCandy); }
    void StopSound();

    using Clip = std::shared_ptr<const engine::AudioClip>;
    // Slot and cue names differ only in the case of the first letter. A new cue needs a slot, a
    // method and an entry for each in Describe.
    Clip crawl, startFly, stopFly, fly, collision, collision2, fanCollide, bushes, crunch, turn,
        turnFast, slowIn, slowOut, catchCandy;
};

}  // namespace ride
