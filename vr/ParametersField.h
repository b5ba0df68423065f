#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/core/FieldTraits.h"
#include "vr/ZelkorInput.h"

namespace engine {
class Texture;
}

namespace vr {

// Which way an axis entry must be moved to be captured.
enum class CheckDirection : int32_t { Disable = 0, CheckForward = 1, CheckBack = 2 };

// One control to set up: what to capture, how, and what the screen shows for it.
struct ParametersField {
    ZelkorInput::Control controlToSetup = ZelkorInput::Control::Horizontal1;
    CheckDirection checkDirection = CheckDirection::Disable;
    std::shared_ptr<const engine::Texture> picture;
    std::string description;
};

}  // namespace vr

namespace engine {

// Scene data: {"controlToSetup": 1, "checkDirection": 1, "picture": {"asset": "textures/x.png"},
// "description": "..."}; every key may be left out.
template <>
struct FieldTraits<vr::ParametersField> : OpaqueFieldTraits {
    static Status FromJson(vr::ParametersField& f, const nlohmann::json& j, LoadContext& ctx);
};

}  // namespace engine
