/*
 * Binds the clip slots and cue methods to names, so that a cue can be called by name and each slot
 * filled from data. The playing itself is done by the inline methods of the class through
 * VoiceBase; only stopping is written out here.
 */
#include "ride/SoundsController.h"

namespace ride {

void SoundsController::Describe(engine::TypeBuilder<SoundsController>& t) {
    using S = SoundsController;
    // This slot is inherited from VoiceBase, which describes no fields of its own, so it is listed
    // here.
    t.Field("source", &S::source);
    t.Field("crawl", &S::crawl);
    t.Field("startFly", &S::startFly);
    t.Field("stopFly", &S::stopFly);
    t.Field("fly", &S::fly);
    t.Field("collision", &S::collision);
    t.Field("collision2", &S::collision2);
    t.Field("fanCollide", &S::fanCollide);
    t.Field("bushes", &S::bushes);
    t.Field("crunch", &S::crunch);
    t.Field("turn", &S::turn);
    t.Field("turnFast", &S::turnFast);
    t.Field("slowIn", &S::slowIn);
    t.Field("slowOut", &S::slowOut);
    t.Field("catchCandy", &S::catchCandy);
    t.Method("StartFly", &S::StartFly);
    t.Method("StopFly", &S::StopFly);
    t.Method("Fly", &S::Fly);
    t.Method("Crawl", &S::Crawl);
    t.Method("Collision", &S::Collision);
    t.Method("Collision2", &S::Collision2);
    t.Method("FanCollide", &S::FanCollide);
    t.Method("Bushes", &S::Bushes);
    t.Method("Crunch", &S::Crunch);
    t.Method("Turn", &S::Turn);
    t.Method("TurnFast", &S::TurnFast);
    t.Method("SlowIn", &S::SlowIn);
    t.Method("SlowOut", &S::SlowOut);
    t.Method("CatchCandy", &S::CatchCandy);
    t.Method("StopSound", &S::StopSound);
}

// Acts on the source as a whole, not on a chosen clip, and does nothing without a source.
void SoundsController::StopSound() {
    if (source) source->Stop();
}

}  // namespace ride
