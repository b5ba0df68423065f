#pragma once

#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace engine {
class AssetStore;
}

namespace baked {

// One authored per-frame table of the phone intro, read from assets/baked/<track>.json.
// Every value is kept as four floats: a bool as 0/1 in x, a float in x, a 3-vector in xyz,
// a quaternion as (x, y, z, w).
class BakedTable {
  public:
    enum class Kind { kBool, kFloat, kVector3, kQuaternion };

    static constexpr int kFrameCount = 560;

    Kind GetKind() const { return kind_; }
    const std::vector<glm::vec4>& Values() const { return values_; }

    // Parses the file's text; a failure says why.
    static engine::Result<std::shared_ptr<BakedTable>> Parse(const std::string& text);
    // Loads through the asset store (once per run, shared by every track that asks).
    static std::shared_ptr<const BakedTable> Load(engine::AssetStore& assets,
                                                  const std::string& path);

  private:
    Kind kind_ = Kind::kFloat;
    std::vector<glm::vec4> values_;
};

}  // namespace baked
