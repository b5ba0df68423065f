/*
 * Makes the thief's three clips, their source and the three calls that play them known to the
 * engine under fixed names.
 */
#include "ride/stealguySound.h"

namespace ride {

void stealguySound::Describe(engine::TypeBuilder<stealguySound>& t) {
    t.Field("source", &stealguySound::source);
    t.Field("laugh", &stealguySound::laugh);
    t.Field("eat", &stealguySound::eat);
    t.Field("crunch", &stealguySound::crunch);
    t.Method("Laugh", &stealguySound::Laugh);
    t.Method("Crunch", &stealguySound::Crunch);
    t.Method("Eat", &stealguySound::Eat);
}

}  // namespace ride
