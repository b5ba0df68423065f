/*
 * Makes ZelkorAPIEvents known to the engine's type registry under that name.
 */
#include "events/RegisterTypes.h"

#include "engine/core/TypeBuilder.h"
#include "events/ZelkorAPIEvents.h"

namespace events {

void RegisterTypes(engine::TypeRegistry& registry) {
    registry.Register<ZelkorAPIEvents>("ZelkorAPIEvents");
}

}  // namespace events
