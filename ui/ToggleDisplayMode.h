#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/FieldTraits.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace ui {

// One lens-distance preset of the settings panel.
struct ToggleDisplayMode {
    std::string name;
    engine::Ref<engine::SceneObject> button;  // shown while this preset is active
    float distanceBetweenLens = 0.0f;         // millimetres
};

}  // namespace ui

namespace engine {

// Scene data: {"name": "55 mm", "button": {"object": 12}, "distanceBetweenLens": 55}.
template <>
struct FieldTraits<ui::ToggleDisplayMode> : OpaqueFieldTraits {
    static Status FromJson(ui::ToggleDisplayMode& f, const nlohmann::json& j, LoadContext& ctx);
};

}  // namespace engine
