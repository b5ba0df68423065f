/*
 * Registers three clips, the inherited source and the methods that play them under text names; the
 * playing itself is inline in the header.
 */
#include "ride/Female1Sounds.h"

namespace ride {

void Female1Sounds::Describe(engine::TypeBuilder<Female1Sounds>& t) {
    t.Field("source", &Female1Sounds::source);
    t.Field("amazed", &Female1Sounds::amazed);
    t.Field("attack1", &Female1Sounds::attack1);
    t.Field("attack2", &Female1Sounds::attack2);
    t.Method("Amazed", &Female1Sounds::Amazed);
    t.Method("Attack1", &Female1Sounds::Attack1);
    t.Method("Attack2", &Female1Sounds::Attack2);
}

}  // namespace ride
