#pragma once

#include <memory>
#include <vector>

#include "engine/canvas/BaseEventData.h"
#include "engine/canvas/PointerEventData.h"
#include "engine/canvas/RaycastResult.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class BaseInputModule;
class GraphicRaycaster;
class Runtime;
template <class T>
class TypeBuilder;

// The UI's event hub: the selected object, ray casts over every canvas, and the input
// modules on its object, of which one (the first enabled that wants to) processes each frame.
// The newest enabled event system of a run is the current one; only it processes.
class EventSystem : public Component {
  public:
    static void Describe(TypeBuilder<EventSystem>& t);

    static EventSystem* current();
    static EventSystem* current(Runtime& runtime);

    SceneObject* currentSelectedGameObject() const { return selected_.Get(); }
    // Deselects the old object and selects the new one (each told if it handles it).
    void SetSelectedGameObject(SceneObject* object);
    void SetSelectedGameObject(SceneObject* object, BaseEventData& eventData);
    bool alreadySelecting() const { return selecting_; }

    // Everything under the pointer over all graphic ray casters, front-most first.
    void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results);
    // Front-most first: overlay before world canvases, higher sorting order first, then the
    // front-most graphic of one canvas, then the nearer hit.
    static bool RaycastComparer(const RaycastResult& a, const RaycastResult& b);

    BaseInputModule* currentInputModule() const;
    // Picks the module that processes: the current one while it still wants to, else the first
    // enabled one on this object that wants to.
    void UpdateModules();

    // Pixels a press may move before it counts as a drag.
    int pixelDragThreshold = 10;

    void OnEnabled() override;
    void OnDisabled() override;
    void OnUpdate() override;

  private:
    Ref<SceneObject> selected_;
    Ref<BaseInputModule> currentModule_;
    bool selecting_ = false;
    std::unique_ptr<BaseEventData> dummyData_;
    // Kept from frame to frame so a steady frame allocates nothing.
    std::vector<GraphicRaycaster*> raycasters_;
    std::vector<BaseInputModule*> modules_;
    std::vector<BaseInputModule*> updating_;
    bool pickingModule_ = false;
};

// Which event systems a run has; the newest enabled is current.
struct EventSystemState {
    std::vector<Ref<EventSystem>> enabled;
};

}  // namespace engine
