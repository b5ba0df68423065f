#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"

namespace engine {
template <class T>
class TypeBuilder;
class SceneObject;
}  // namespace engine

namespace vr {

class VRCamera;

// Sample controller: walks with the left stick in the head's direction, fires a projectile
// with button A, and starts the joystick setup from code.
class JoystickSetupDemo : public engine::Component {
  public:
    static constexpr float kBulletImpulse = 20.0f;
    static constexpr float kBulletLifeSeconds = 10.0f;

    static void Describe(engine::TypeBuilder<JoystickSetupDemo>& t);

    engine::Ref<VRCamera> vrCamera;
    float speed = 3.0f;
    std::shared_ptr<engine::Template> bulletPrefab;

    void SetupJoystick();
    void SetupJoystickScripted();

    void OnUpdate() override;

    // Projectiles alive, with the scaled time they go.
    const std::vector<std::pair<engine::Ref<engine::SceneObject>, double>>& Bullets() const {
        return bullets_;
    }

  private:
    void Fire();

    std::vector<std::pair<engine::Ref<engine::SceneObject>, double>> bullets_;
};

}  // namespace vr
