/*
 * Computes points on a flat spiral, linear or exponential in the angle, and hands each to a
 * DecorationBuilder, which hangs it lower than the one before. The points stay in coords until the
 * next run clears them.
 */
#include "ride/spiral.h"

#include <cmath>
#include <cstdint>

#include "engine/core/Runtime.h"
#include "ride/DecorationBuilder.h"

namespace ride {

void spiral::Describe(engine::TypeBuilder<spiral>& t) {
    t.Field("a", &spiral::a);
    t.Field("b", &spiral::b);
    t.Field("prefab", &spiral::prefab);
    t.Field("lines", &spiral::lines);
    t.Field("meshs", &spiral::meshs);
    t.Field("repearGrad", &spiral::repearGrad);
    t.Field("maxGrad", &spiral::maxGrad);
    t.Field("downDistanse", &spiral::downDistanse);
    t.Field("coords", &spiral::coords);
    t.Field("logSpiral", &spiral::logSpiral);
    t.Method("GenerateSpiral", &spiral::GenerateSpiral);
}

void spiral::GenerateSpiral() {
    coords.clear();
    if (maxGrad >= 0 && repearGrad <= 0) {
        // A step of zero or less never reaches the last angle.
        GetRuntime().GetLog().Error("spiral on '" + Owner().Name() +
                                    "': repearGrad must be positive; no decorations made");
        // coords is already empty here, so no old points remain.
        return;
    }
    DecorationBuilder builder(*this, prefab, lines, meshs);
    if (maxGrad >= 0 && !builder.Check("spiral")) return;
    if (maxGrad >= 0) {
        // The 64-bit angle cannot overflow when maxGrad is near the int limit.
        for (int64_t theta = 0; theta <= maxGrad; theta += repearGrad) {
            const float rho = static_cast<float>(theta) * 0.017453292f;
            // The exponent takes the angle in degrees, the linear form in radians.
            const float r =
                logSpiral ? a * std::pow(2.7182f, b * static_cast<float>(theta)) : a * rho;
            coords.emplace_back(std::cos(rho) * r, std::sin(rho) * r);
        }
    }
    for (size_t j = 0; j < coords.size(); ++j) {
        // With downDistanse 11.5, point 23 hangs 23 / 11.5 = 2 units down and passes 3.386 as the
        // last argument.
        const float drop = static_cast<float>(j) / downDistanse;
        builder.Hang(j, engine::Vec3(coords[j].x, -drop, coords[j].y), drop + 1.386f);
    }
}

}  // namespace ride
