#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Template.h"
#include "engine/render/Mesh.h"

namespace ride {

// What the two hanging decorations share: checking their templates and hanging one ornament
// with its string under the owner.
class DecorationBuilder {
  public:
    DecorationBuilder(engine::Component& owner, const std::shared_ptr<engine::Template>& prefab,
                      const std::vector<std::shared_ptr<engine::Template>>& lines,
                      const std::vector<std::shared_ptr<const engine::Mesh>>& meshs)
        : owner_(owner), prefab_(prefab), lines_(lines), meshs_(meshs) {}

    // False, with one error naming the component, when the templates cannot make ornaments.
    bool Check(const std::string& className) const;
    // Ornament j at the local position; its string stretched to `stringLength` (divided by the
    // ornament's own y scale).
    void Hang(size_t j, const engine::Vec3& localPosition, float stringLength) const;

  private:
    engine::Component& owner_;
    const std::shared_ptr<engine::Template>& prefab_;
    const std::vector<std::shared_ptr<engine::Template>>& lines_;
    const std::vector<std::shared_ptr<const engine::Mesh>>& meshs_;
};

}  // namespace ride
