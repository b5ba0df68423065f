/*
 * Checks the templates and then makes one ornament and its string per Hang call. Check has to pass
 * first, because Hang dereferences the prefab and takes remainders by the list sizes, which must
 * not be zero.
 */
#include "ride/DecorationBuilder.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/render/MeshFilter.h"

namespace ride {

bool DecorationBuilder::Check(const std::string& className) const {
    std::string why;
    if (!prefab_)
        why = "prefab is not set";
    else if (lines_.empty())
        why = "lines is empty";
    else if (meshs_.empty())
        why = "meshs is empty";
    else
        for (const auto& l : lines_)
            if (!l) why = "lines holds an empty entry";
    if (why.empty()) return true;
    owner_.GetRuntime().GetLog().Error(className + " on '" + owner_.Owner().Name() + "': " + why +
                                       "; no decorations made");
    return false;
}

void DecorationBuilder::Hang(size_t j, const engine::Vec3& localPosition,
                             float stringLength) const {
    engine::Runtime& runtime = owner_.GetRuntime();
    engine::SceneObject* ornament = engine::SceneLoader::Instantiate(runtime, *prefab_);
    if (!ornament) return;
    engine::Transform& ot = ornament->GetTransform();
    ot.SetParent(&owner_.GetTransform(), true);
    // The position is relative to the parent, so it is set after SetParent.
    ot.SetLocalPosition(localPosition);
    ot.SetLocalScale(ot.LocalScale() * 7.0f);
    // The index wraps around: with 3 meshes, ornament 4 gets mesh 1.
    if (auto* filter = ornament->GetComponent<engine::MeshFilter>())
        filter->SetMesh(meshs_[j % meshs_.size()]);
    engine::SceneObject* line =
        engine::SceneLoader::Instantiate(runtime, *lines_[j % lines_.size()]);
    // A failed string leaves its ornament hanging without one.
    if (!line) return;
    engine::Transform& lt = line->GetTransform();
    lt.SetParent(&ot, true);
    lt.SetLocalPosition(engine::Vec3(0.0f));
    engine::Vec3 s = lt.LocalScale();
    // The string inherits the ornament's scale: for length 14 and ornament scale 7 it gets 2, and
    // 2 * 7 gives 14 again.
    lt.SetLocalScale(engine::Vec3(s.x, stringLength / ot.LocalScale().y, s.z));
}

}  // namespace ride
