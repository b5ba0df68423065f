/*
 * Turns a named Scream cue into one playback of the clip in its slot.
 */
#include "ride/PetardGuy.h"

namespace ride {

void PetardGuy::Describe(engine::TypeBuilder<PetardGuy>& t) {
    t.Field("source", &PetardGuy::source);
    t.Field("scream", &PetardGuy::scream);
    t.Method("Scream", &PetardGuy::Scream);
}

void PetardGuy::Scream() { PlayOnce(scream); }

}  // namespace ride
