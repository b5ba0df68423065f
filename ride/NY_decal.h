#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Template.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/Mesh.h"
#include "ride/ValueCurve.h"

namespace ride {

// Hangs ornaments along a straight row shaped by two curves when the scene starts.
class NY_decal : public engine::Component {
  public:
    static void Describe(engine::TypeBuilder<NY_decal>& t);

    void OnFirstRun() override { GenerateSpiral(); }
    void GenerateSpiral();
    // The ornament count for a row length and spacing: truncated towards zero, and negative
    // when the quotient is not a finite whole number in range.
    static int OrnamentCount(float maxDistance, float repeatDistance);

    std::shared_ptr<engine::Template> prefab;
    std::vector<std::shared_ptr<engine::Template>> lines;
    std::vector<std::shared_ptr<const engine::Mesh>> meshs;
    float MaxDistanse = 0.0f;
    float repeatDistanse = 11.5f;
    float downSize = 1.0f;
    float forwardScale = 1.0f;
    float Y_Amplitude = 1.0f;
    float Z_Amplitude = 1.0f;
    ValueCurve curveXY;
    ValueCurve curveXZ;
    std::vector<engine::Vec3> coords;
};

}  // namespace ride
