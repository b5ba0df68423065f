#include "platform/headpose/HeadTracking.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/headpose/ManualHeadPose.h"

namespace platform {

HeadTracking::HeadTracking() : source_(std::make_shared<ManualHeadPose>()) {}

std::vector<float> HeadTracking::HeadMatrix(double timeSeconds) {
    return PluginMatrix(source_->Orientation(timeSeconds));
}

std::vector<float> HeadTracking::PluginMatrix(const glm::quat& engineRotation) {
    const glm::mat3 r = glm::mat3_cast(glm::normalize(engineRotation));  // r[column][row]
    std::vector<float> m(16, 0.0f);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            // Mirroring z turns the handedness: entries mixing z with x or y change sign.
            const bool flip = (row == 2) != (col == 2);
            m[4 * row + col] = flip ? -r[col][row] : r[col][row];
        }
    m[15] = 1.0f;
    return m;
}

}  // namespace platform
