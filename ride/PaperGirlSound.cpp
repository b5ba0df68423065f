/*
 * Offers one scream cue by name and plays the clip in its slot once per call.
 */
#include "ride/PaperGirlSound.h"

namespace ride {

void PaperGirlSound::Describe(engine::TypeBuilder<PaperGirlSound>& t) {
    t.Field("source", &PaperGirlSound::source);
    t.Field("scream", &PaperGirlSound::scream);
    t.Method("Scream", &PaperGirlSound::Scream);
}

void PaperGirlSound::Scream() { PlayOnce(scream); }

}  // namespace ride
