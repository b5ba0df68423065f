#pragma once

#include <string>

#include "engine/core/Component.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace vr {

// The logo scene's timer: hides the logo after 2 s and loads the next scene 5 s later.
class VRCalibration : public engine::Component {
  public:
    static void Describe(engine::TypeBuilder<VRCalibration>& t);

    std::string LevelToLoad;
    bool isLogo = false;

    void OnFirstRun() override;
    void Loader();
};

}  // namespace vr
