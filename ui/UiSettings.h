#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/core/Status.h"

namespace ui {

// Settings of the installation for the menus and adverts (one per Runtime; the app fills it
// from its config file before the start scene loads). Non-empty values win over scene data.
struct UiSettings {
    std::string registerUrl;     // the account registration page
    std::string supportAddress;  // where the support link writes to
    std::string advertGameIdAndroid;
    std::string advertGameIdIos;
    int advertTestMode = -1;  // -1: as the scene says; 0 off; 1 on

    // Device facts for the support mail; empty: read from the system.
    std::string deviceModel;
    std::string operatingSystem;

    // JSON keys as the field names; unknown keys are ignored. False with a one-line reason.
    static engine::Status Read(const nlohmann::json& config, UiSettings& out);
};

}  // namespace ui
