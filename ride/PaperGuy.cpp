/*
 * Plays the clip in its scream slot once whenever the Scream cue is called.
 */
#include "ride/PaperGuy.h"

namespace ride {

void PaperGuy::Describe(engine::TypeBuilder<PaperGuy>& t) {
    t.Field("source", &PaperGuy::source);
    t.Field("scream", &PaperGuy::scream);
    t.Method("Scream", &PaperGuy::Scream);
}

void PaperGuy::Scream() { PlayOnce(scream); }

}  // namespace ride
