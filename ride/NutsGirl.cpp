/*
 * Offers one scream cue that plays the clip in its slot once per call.
 */
#include "ride/NutsGirl.h"

namespace ride {

void NutsGirl::Describe(engine::TypeBuilder<NutsGirl>& t) {
    t.Field("source", &NutsGirl::source);
    t.Field("scream", &NutsGirl::scream);
    t.Method("Scream", &NutsGirl::Scream);
}

void NutsGirl::Scream() { PlayOnce(scream); }

}  // namespace ride
