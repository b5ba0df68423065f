/*
 * Writes an info line naming both objects when a trigger is entered or a collision begins, and
 * changes no state.
 */
#include "ride/LayerSwitcher.h"

#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace ride {

void LayerSwitcher::Describe(engine::TypeBuilder<LayerSwitcher>& t) {
    t.Method("CameraLayerSelection", &LayerSwitcher::CameraLayerSelection);
}

void LayerSwitcher::OnTriggerEnter(engine::Collider& other) {
    GetRuntime().GetLog().Info("trigger _ " + Owner().Name() + " - " + other.Owner().Name());
}

void LayerSwitcher::OnCollisionEnter(const engine::Collision& collision) {
    // The other object may be null; the message then ends with an empty name.
    std::string other = collision.gameObject ? collision.gameObject->Name() : std::string();
    GetRuntime().GetLog().Info("Collision -" + Owner().Name() + " - " + other);
}

}  // namespace ride
