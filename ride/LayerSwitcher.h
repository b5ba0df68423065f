/*
 * Declares a component that overrides the trigger and collision callbacks and keeps no fields of
 * its own.
 */
#pragma once

#include "engine/core/Component.h"
#include "engine/core/TypeBuilder.h"

namespace ride {

// Reports touches to the engine log.
class LayerSwitcher : public engine::Component {
  public:
    static void Describe(engine::TypeBuilder<LayerSwitcher>& t);

    void OnTriggerEnter(engine::Collider& other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void CameraLayerSelection() {}
};

}  // namespace ride
