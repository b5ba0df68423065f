/*
 * Registers the label component under the name "TextLocalization" in the engine's type registry.
 */
#include "localization/RegisterTypes.h"

#include "engine/core/TypeBuilder.h"
#include "localization/TextLocalization.h"

namespace localization {

void RegisterTypes(engine::TypeRegistry& registry) {
    registry.Register<TextLocalization>("TextLocalization");
}

}  // namespace localization
