#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/Material.h"

namespace ride {

// Switches among spot lights on a period and, while the party is on, paints materials in the
// active spot's colour.
class SpotLightControll : public engine::Component {
  public:
    struct ClassWide {
        bool changeColor = false;
    };
    static ClassWide& Shared(engine::Runtime& runtime) { return runtime.ClassState<ClassWide>(); }
    static void Describe(engine::TypeBuilder<SpotLightControll>& t);

    void OnFirstRun() override;
    void OnUpdate() override;
    void OnDisabled() override;
    void ChangeSpot();

    std::vector<engine::Ref<engine::SceneObject>> spots;
    std::vector<engine::Color> partyColors;
    std::vector<engine::Color> startColor;
    std::vector<std::shared_ptr<engine::Material>> materials;
    float period = 2.0f;  // seconds
    bool wasChange = false;

  private:
    void RestoreColors();
    bool warnedColors_ = false;
};

}  // namespace ride
