#pragma once

#include "engine/core/Math.h"

namespace engine {

// Scene-wide lighting and sky of a run (runtime.Get<RenderSettings>()).
class RenderSettings {
  public:
    Color ambientSkyColor{0.2f, 0.2f, 0.2f, 1.0f};
    // Clear colour of cameras whose clear mode is the sky.
    Color skyColor{0.45f, 0.62f, 0.85f, 1.0f};
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    // Samples per pixel for cameras drawn into an image (the eyes): 0 (off), 2 or 4, resolved
    // into the image before its steps; fewer when the context offers fewer.
    int multisamples = 0;
    // A shadow from the brightest directional light, drawn into a square depth map of
    // `shadowMapSize` texels a side (a power of two, 256 to 4096).
    bool shadows = false;
    int shadowMapSize = 1024;
    // Lit materials follow their normal maps (_BumpMap, _BumpScale); off draws them flat.
    bool normalMaps = true;

    Color AmbientSkyColor() const { return ambientSkyColor; }
    void SetAmbientSkyColor(const Color& c) { ambientSkyColor = c; }
};

}  // namespace engine
