/*
 * Turns a length and a spacing into evenly spaced points, shapes them with two curves and hangs an
 * ornament at each.
 */
#include "ride/NY_decal.h"

#include <climits>
#include <cmath>

#include "engine/core/Runtime.h"
#include "ride/DecorationBuilder.h"

namespace ride {

void NY_decal::Describe(engine::TypeBuilder<NY_decal>& t) {
    t.Field("prefab", &NY_decal::prefab);
    t.Field("lines", &NY_decal::lines);
    t.Field("meshs", &NY_decal::meshs);
    t.Field("MaxDistanse", &NY_decal::MaxDistanse);
    t.Field("repeatDistanse", &NY_decal::repeatDistanse);
    t.Field("downSize", &NY_decal::downSize);
    t.Field("forwardScale", &NY_decal::forwardScale);
    t.Field("Y_Amplitude", &NY_decal::Y_Amplitude);
    t.Field("Z_Amplitude", &NY_decal::Z_Amplitude);
    t.Field("curveXY", &NY_decal::curveXY);
    t.Field("curveXZ", &NY_decal::curveXZ);
    t.Field("coords", &NY_decal::coords);
    t.Method("GenerateSpiral", &NY_decal::GenerateSpiral);
}

int NY_decal::OrnamentCount(float maxDistance, float repeatDistance) {
    const float q = maxDistance / repeatDistance;
    // Converting a float outside the int range is undefined, so such quotients, infinity and NaN
    // return INT_MIN, which the caller's count test rejects.
    if (!std::isfinite(q) || q >= 2147483648.0f || q < -2147483648.0f) return INT_MIN;
    return static_cast<int>(q);
}

void NY_decal::GenerateSpiral() {
    // Cleared before the checks, so a refused run leaves no old points.
    coords.clear();
    const int count = OrnamentCount(MaxDistanse, repeatDistanse);
    if (count < 1) return;
    DecorationBuilder builder(*this, prefab, lines, meshs);
    if (!builder.Check("NY_decal")) return;
    // Spreads the points over the whole length: 10 with spacing 3 gives 3 points about 3.33 apart,
    // not 3.
    const float step = MaxDistanse / static_cast<float>(count);
    for (int i = 0; i < count; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(count);
        coords.emplace_back(step * static_cast<float>(i) * forwardScale,
                            curveXY.Evaluate(u) * Y_Amplitude, curveXZ.Evaluate(u) * Z_Amplitude);
    }
    for (size_t j = 0; j < coords.size(); ++j) {
        // One value serves as both drop and string length: y 0.5 with downSize 1 hangs at -1.5 on
        // a string of 1.5.
        const float depth = coords[j].y + downSize;
        builder.Hang(j, engine::Vec3(coords[j].x, -depth, coords[j].z), depth);
    }
}

}  // namespace ride
