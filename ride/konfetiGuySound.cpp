/*
 * Gives the engine the scream clip, its source and the Scream call, which plays through PlayOnce.
 */
#include "ride/konfetiGuySound.h"

namespace ride {

void konfetiGuySound::Describe(engine::TypeBuilder<konfetiGuySound>& t) {
    t.Field("source", &konfetiGuySound::source);
    t.Field("scream", &konfetiGuySound::scream);
    t.Method("Scream", &konfetiGuySound::Scream);
}

void konfetiGuySound::Scream() { PlayOnce(scream); }

}  // namespace ride
