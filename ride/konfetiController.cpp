/*
 * Switches the confetti object on and off and starts the guest's dance clips. The confetti dance
 * is guarded by a class-wide flag that each use takes down again.
 */
#include "ride/konfetiController.h"

#include "engine/anim/ClipPlayer.h"

namespace ride {

void konfetiController::Describe(engine::TypeBuilder<konfetiController>& t) {
    t.Field("konfetiObj", &konfetiController::konfetiObj);
    t.Method("OnKonfeti", &konfetiController::OnKonfeti);
    t.Method("OffKonfeti", &konfetiController::OffKonfeti);
    t.Method("DanceAgain", &konfetiController::DanceAgain);
    t.Method("MakeKonfeti", &konfetiController::MakeKonfeti);
}

void konfetiController::OnKonfeti() {
    if (konfetiObj) konfetiObj->SetActive(true);
}

void konfetiController::OffKonfeti() {
    if (konfetiObj) konfetiObj->SetActive(false);
}

void konfetiController::DanceAgain() {
    if (auto* player = GetComponent<engine::ClipPlayer>()) player->Queue("guy_dance");
}

void konfetiController::MakeKonfeti() {
    ClassWide& shared = Shared(GetRuntime());
    // The flag is shared by all instances, so one arming allows one dance among them, for
    // whichever calls first.
    if (!shared.canKonfeti) return;
    if (auto* player = GetComponent<engine::ClipPlayer>()) player->PlayNow("guy_dance_konfeti");
    // Cleared even when no clip player was found.
    shared.canKonfeti = false;
}

}  // namespace ride
