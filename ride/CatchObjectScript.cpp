/*
 * Carries a target by placing a temporary holder object between it and this component's transform.
 * Catch records the old parent and builds the holder; Throw uses that record to put the target
 * back and then removes the holder.
 */
#include "ride/CatchObjectScript.h"

#include "engine/core/Runtime.h"

namespace ride {

void CatchObjectScript::Describe(engine::TypeBuilder<CatchObjectScript>& t) {
    t.Field("target", &CatchObjectScript::target);
    t.Field("targetOldParent", &CatchObjectScript::targetOldParent);
    t.Field("bag", &CatchObjectScript::bag);
    t.Method("Catch", &CatchObjectScript::Catch);
    t.Method("Throw", &CatchObjectScript::Throw);
}

void CatchObjectScript::Catch() {
    if (!target) {
        GetRuntime().GetLog().Warning("CatchObjectScript on '" + Owner().Name() +
                                      "': Catch with no target");
        return;
    }
    engine::SceneObject& holder = GetRuntime().CreateObject("bag");
    bag = engine::Ref<engine::SceneObject>(&holder);
    engine::Transform* oldParent = target->Parent();
    targetOldParent = engine::Ref<engine::Transform>(oldParent);
    // A root target has no parent pose; the world origin stands in for it.
    if (oldParent) {
        // The holder takes the old parent's pose before it is attached to the carrier.
        holder.GetTransform().SetPosition(oldParent->Position());
        holder.GetTransform().SetRotation(oldParent->Rotation());
    }
    holder.GetTransform().SetParent(&GetTransform(), true);
    target->SetParent(&holder.GetTransform(), true);
}

void CatchObjectScript::Throw() {
    if (!target) return;
    // The target leaves the holder before the holder is destroyed. A null old parent makes it a
    // root again.
    target->SetParent(targetOldParent.Get(), true);
    if (bag) GetRuntime().Destroy(*bag);
    bag.Reset();
}

}  // namespace ride
