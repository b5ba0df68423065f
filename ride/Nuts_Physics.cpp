/*
 * Starts two animation clips from a single cue, one on the cup and one on the candy.
 */
#include "ride/Nuts_Physics.h"

#include "engine/anim/ClipPlayer.h"

namespace ride {

void Nuts_Physics::Describe(engine::TypeBuilder<Nuts_Physics>& t) {
    t.Field("cup", &Nuts_Physics::cup);
    t.Field("candy", &Nuts_Physics::candy);
    t.Method("Init_CupFly", &Nuts_Physics::Init_CupFly);
    t.Method("InitNuts", &Nuts_Physics::InitNuts);
    t.Method("Init_Fall", &Nuts_Physics::Init_Fall);
}

void Nuts_Physics::Init_CupFly() {
    // The cup gates the whole cue: without it the candy clip does not start either.
    if (!cup) return;
    if (auto* p = cup->GetComponent<engine::ClipPlayer>()) p->PlayNow("CupFly");
    if (candy)
        if (auto* p = candy->GetComponent<engine::ClipPlayer>()) p->PlayNow("CupCandyFly");
}

}  // namespace ride
