/*
 * Plugs the canvas UI into the engine in two steps. One gives the type registry a name for each
 * component class, and the other installs the font cache and the canvas draw source on a runtime.
 * Both installed objects hold a reference to a runtime, so what they keep belongs to that run.
 */
#include "engine/canvas/CanvasModule.h"

#include "engine/canvas/Button.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasDrawSource.h"
#include "engine/canvas/CanvasGroup.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/FontCache.h"
#include "engine/canvas/GraphicRaycaster.h"
#include "engine/canvas/InputField.h"
#include "engine/canvas/RawImage.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Slider.h"
#include "engine/canvas/StandaloneInputModule.h"
#include "engine/canvas/Text.h"
#include "engine/canvas/Toggle.h"
#include "engine/canvas/TouchInputModule.h"
#include "engine/canvas/UiImage.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

void CanvasModule::RegisterTypes(TypeRegistry& registry) const {
    registry.Register<RectTransform>("RectTransform");
    registry.Register<Canvas>("Canvas");
    registry.Register<GraphicRaycaster>("GraphicRaycaster");
    registry.Register<CanvasGroup>("CanvasGroup");
    // The registered name differs from the class name here: the class is UiImage, the name is
    // Image.
    registry.Register<UiImage>("Image");
    registry.Register<RawImage>("RawImage");
    registry.Register<Text>("Text");
    registry.Register<Button>("Button");
    registry.Register<Toggle>("Toggle");
    registry.Register<Slider>("Slider");
    registry.Register<InputField>("InputField");
    registry.Register<EventSystem>("EventSystem");
    registry.Register<StandaloneInputModule>("StandaloneInputModule");
    registry.Register<TouchInputModule>("TouchInputModule");
}

void CanvasModule::Install(Runtime& runtime) const {
    // The cache looks up the render system on each atlas request, so its constructor needs no
    // renderer.
    runtime.Install<FontCache>();
    runtime.Install<CanvasDrawSource>();
}

}  // namespace engine
