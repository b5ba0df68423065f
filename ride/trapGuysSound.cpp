/*
 * Registers the scream clip with its source and plays it once per Scream call.
 */
#include "ride/trapGuysSound.h"

namespace ride {

void trapGuysSound::Describe(engine::TypeBuilder<trapGuysSound>& t) {
    t.Field("source", &trapGuysSound::source);
    t.Field("scream", &trapGuysSound::scream);
    t.Method("Scream", &trapGuysSound::Scream);
}

void trapGuysSound::Scream() { PlayOnce(scream); }

}  // namespace ride
