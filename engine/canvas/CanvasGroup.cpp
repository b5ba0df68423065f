/*
 * Works out what canvas groups do to an object by walking from its transform up through the
 * parents. One shared walk hands the enabled groups it meets to a callback, nearest first. The
 * alpha query multiplies on the way up, while the two yes-or-no queries stop at the first group
 * that refuses. With no enabled group the answers are 1 and true.
 */
#include "engine/canvas/CanvasGroup.h"

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"

namespace engine {

void CanvasGroup::Describe(TypeBuilder<CanvasGroup>& t) {
    t.Field("alpha", &CanvasGroup::alpha);
    t.Field("interactable", &CanvasGroup::interactable);
    t.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    t.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

namespace {
// Visits the enabled groups from the object up, until one ignores its parents; `visit`
// returns false to stop.
template <class F>
void ForGroups(const SceneObject& object, F&& visit) {
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent())
        for (CanvasGroup* g : t->Owner().GetComponents<CanvasGroup>()) {
            if (!g->Enabled()) continue;
            // The group that ignores its parents is still visited itself; the return after it ends
            // the whole walk.
            if (!visit(*g) || g->ignoreParentGroups) return;
        }
}
}  // namespace

float CanvasGroup::GroupAlpha(const SceneObject& object) {
    float a = 1.0f;
    // The comma expression yields true, so the walk goes on: alphas 0.5 and 0.5 give 0.25.
    ForGroups(object, [&](CanvasGroup& g) { return a *= Math::Clamp01(g.alpha), true; });
    return a;
}

bool CanvasGroup::AllowsInteraction(const SceneObject& object) {
    bool ok = true;
    // The assigned value is also the return value, so a false both records the refusal and ends
    // the walk.
    ForGroups(object, [&](CanvasGroup& g) { return ok = g.interactable; });
    return ok;
}

bool CanvasGroup::AllowsRaycasts(const SceneObject& object) {
    bool ok = true;
    ForGroups(object, [&](CanvasGroup& g) { return ok = g.blocksRaycasts; });
    return ok;
}

}  // namespace engine
