/*
 * Adds the immediate GUI to a runtime by installing Gui.
 */
#include "engine/imgui/GuiModule.h"

#include "engine/core/Runtime.h"
#include "engine/imgui/Gui.h"

namespace engine {

void GuiModule::Install(Runtime& runtime) const { runtime.Install<Gui>(); }

}  // namespace engine
