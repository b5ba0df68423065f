/*
 * Plays one clip through the inherited PlayOnce and registers the clip, source and method by name.
 */
#include "ride/Female0Sound.h"

namespace ride {

void Female0Sound::Describe(engine::TypeBuilder<Female0Sound>& t) {
    t.Field("source", &Female0Sound::source);
    t.Field("scream", &Female0Sound::scream);
    t.Method("Scream", &Female0Sound::Scream);
}

void Female0Sound::Scream() { PlayOnce(scream); }

}  // namespace ride
