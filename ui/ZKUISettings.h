#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeBuilder.h"
#include "ui/ToggleDisplayMode.h"

namespace ui {

// The settings panel: cycles the viewer's lens-distance presets and stores the choice.
class ZKUISettings : public engine::Component {
  public:
    static void Describe(engine::TypeBuilder<ZKUISettings>& t);

    std::vector<ToggleDisplayMode> displayModes;
    int currentDisplayMode = 0;

    void NextDisplayMode();
    void RefreshButtons();

    void OnEnabled() override;
};

}  // namespace ui
