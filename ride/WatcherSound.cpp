/*
 * Gives its object one named scream cue that plays the assigned clip once per call.
 */
#include "ride/WatcherSound.h"

namespace ride {

void WatcherSound::Describe(engine::TypeBuilder<WatcherSound>& t) {
    t.Field("source", &WatcherSound::source);
    t.Field("scream", &WatcherSound::scream);
    t.Method("Scream", &WatcherSound::Scream);
}

void WatcherSound::Scream() { PlayOnce(scream); }

}  // namespace ride
