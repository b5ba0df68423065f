#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

template <class T>
class TypeBuilder;

// A scene's starting lighting and sky: copied into the RenderSettings service when enabled.
class SceneRenderSettings : public Component {
  public:
    static void Describe(TypeBuilder<SceneRenderSettings>& t);

    Color ambientSkyColor{0.2f, 0.2f, 0.2f, 1.0f};
    Color skyColor{0.45f, 0.62f, 0.85f, 1.0f};
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};

    void OnEnabled() override;
};

}  // namespace engine
