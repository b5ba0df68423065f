/*
 * Stores the door's pose at creation, starts the door clip on one cue and puts the stored pose
 * back on another.
 */
#include "ride/RunningGuy.h"

#include "engine/anim/ClipPlayer.h"

namespace ride {

void RunningGuy::Describe(engine::TypeBuilder<RunningGuy>& t) {
    t.Field("source", &RunningGuy::source);
    t.Field("scream", &RunningGuy::scream);
    t.Field("door", &RunningGuy::door);
    t.Field("posDoor", &RunningGuy::posDoor);
    t.Field("rotDoor", &RunningGuy::rotDoor);
    t.Method("Scream", &RunningGuy::Scream);
    t.Method("DoorClose", &RunningGuy::DoorClose);
    t.Method("OpenDoor", &RunningGuy::OpenDoor);
}

void RunningGuy::OnCreated() {
    // This override replaces the base version, so it has to call it: that call finds the source
    // Scream plays through.
    VoiceBase::OnCreated();
    if (door) {
        // Replaces any pose loaded from scene data whenever a door is set.
        posDoor = door->GetTransform().Position();
        rotDoor = door->GetTransform().Rotation();
    }
}

void RunningGuy::DoorClose() {
    if (door)
        if (auto* p = door->GetComponent<engine::ClipPlayer>()) p->Play("door");
}

// Restores position and rotation only, from the values OnCreated stored.
void RunningGuy::OpenDoor() {
    if (!door) return;
    door->GetTransform().SetPosition(posDoor);
    door->GetTransform().SetRotation(rotDoor);
}

}  // namespace ride
