#pragma once

#include <glm/vec4.hpp>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

namespace engine {

// A mesh in its bind pose with up to four joints per vertex (indices into the skin's joint
// list) and their weights, which add up to 1.
class SkinnedMesh {
  public:
    std::shared_ptr<const Mesh> bindPose;
    std::vector<glm::u16vec4> joints;
    std::vector<glm::vec4> weights;
};

// The joints of a skin: for each, the matrix from the model's space into the joint's space
// in the bind pose.
class Skin {
  public:
    std::vector<Mat4> inverseBind;
};

}  // namespace engine
