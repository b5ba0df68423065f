#pragma once

#include "engine/core/Component.h"

namespace engine {

class SceneObject;
template <class T>
class TypeBuilder;

// Fades a part of a UI and takes it out of interaction or ray casts. Groups multiply down
// the hierarchy until one that ignores its parents' groups.
class CanvasGroup : public Component {
  public:
    static void Describe(TypeBuilder<CanvasGroup>& t);

    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // What the enabled groups at and above the object allow.
    static float GroupAlpha(const SceneObject& object);
    static bool AllowsInteraction(const SceneObject& object);
    static bool AllowsRaycasts(const SceneObject& object);
};

}  // namespace engine
