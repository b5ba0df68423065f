#include "engine/canvas/CanvasModule.h"

#include "engine/canvas/CanvasDrawSource.h"
#include "engine/canvas/CanvasTypes.h"
#include "engine/canvas/FontCache.h"
#include "engine/core/Runtime.h"

namespace engine {

void CanvasModule::RegisterTypes(TypeRegistry& registry) const { RegisterCanvasTypes(registry); }

void CanvasModule::Install(Runtime& runtime) const {
    runtime.Install<FontCache>();
    runtime.Install<CanvasDrawSource>();
}

}  // namespace engine
