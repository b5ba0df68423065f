/*
 * Steps through lens-distance presets and shows the button that fits the distance in
 * ZelkorController::State(). NextDisplayMode writes the new distance to that shared state and to
 * the settings store. RefreshButtons then works back from the shared state to the visible button
 * and currentDisplayMode, as it also does on enabling.
 */
#include "ui/ZKUISettings.h"

#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/core/SettingsStore.h"
#include "vr/ZelkorController.h"

namespace ui {

void ZKUISettings::Describe(engine::TypeBuilder<ZKUISettings>& t) {
    t.Field("displayModes", &ZKUISettings::displayModes);
    t.Field("currentDisplayMode", &ZKUISettings::currentDisplayMode);
    t.Method("NextDisplayMode", &ZKUISettings::NextDisplayMode);
}

void ZKUISettings::OnEnabled() { RefreshButtons(); }

void ZKUISettings::RefreshButtons() {
    // Truncated toward zero; std::trunc keeps huge or broken values from overflowing an int.
    const float current = std::trunc(vr::ZelkorController::State().distanceBetweenLens);
    for (size_t i = 0; i < displayModes.size(); ++i) {
        // Only whole parts count, so 62.3 and 62.9 match; if several presets match, the last index
        // wins, and with no match currentDisplayMode stays as it was.
        const bool match = std::trunc(displayModes[i].distanceBetweenLens) == current;
        if (engine::SceneObject* b = displayModes[i].button.Get()) b->SetActive(match);
        if (match) currentDisplayMode = static_cast<int>(i);
    }
}

void ZKUISettings::NextDisplayMode() {
    if (displayModes.empty()) {
        GetRuntime().GetLog().Error("ZKUISettings on '" + Owner().Name() +
                                    "': no display modes; the settings panel needs at least one");
        return;
    }
    ++currentDisplayMode;
    // Wraps past the end and also catches an out-of-range index from scene data.
    if (currentDisplayMode < 0 || currentDisplayMode >= static_cast<int>(displayModes.size()))
        currentDisplayMode = 0;
    const float distance =
        displayModes[static_cast<size_t>(currentDisplayMode)].distanceBetweenLens;
    vr::ZelkorController::State().distanceBetweenLens = distance;
    GetRuntime().Settings().SetFloat(vr::ZelkorController::kLensDistanceKey, distance);
    RefreshButtons();
}

}  // namespace ui
