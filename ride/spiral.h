/*
 * Declares the spiral component and the values that shape it.
 */
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Template.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/Mesh.h"

namespace ride {

// Hangs ornaments along a descending spiral when the scene starts.
class spiral : public engine::Component {
  public:
    static void Describe(engine::TypeBuilder<spiral>& t);

    void OnFirstRun() override { GenerateSpiral(); }
    void GenerateSpiral();

    // Scale of the radius in both forms.
    float a = 0.0f;
    // Growth per degree, used when logSpiral is set.
    float b = 0.0f;
    std::shared_ptr<engine::Template> prefab;
    std::vector<std::shared_ptr<engine::Template>> lines;
    std::vector<std::shared_ptr<const engine::Mesh>> meshs;
    int repearGrad = 30;  // degrees
    // 720 in steps of 30 gives 25 points, as 0 counts too.
    int maxGrad = 720;    // degrees, inclusive
    // Points per unit of drop.
    float downDistanse = 11.5f;
    std::vector<engine::Vec2> coords;
    bool logSpiral = false;
};

}  // namespace ride
