#pragma once

#include <map>
#include <memory>

#include "engine/canvas/BaseInputModule.h"
#include "engine/canvas/PointerEventData.h"
#include "engine/core/Math.h"

namespace engine {

// One pointer's state this frame, as an input module reads it from the input service.
struct PointerSample {
    int id = -1;  // -1 the mouse, else the touch's finger id
    Vec2 position{0.0f};
    bool pressed = false;   // went down this frame
    bool released = false;  // went up this frame
    bool held = false;      // down at the end of this frame
};

// The pointer handling shared by the mouse/touch modules: hover, press, release, click, drag.
class PointerInputModule : public BaseInputModule {
  public:
    static constexpr int kMouseId = -1;

    // Runs one pointer through ray cast, hover, press/release and drag.
    void ProcessPointer(const PointerSample& sample);
    // Forgets a pointer (a touch that ended), with exit events for what it hovered.
    void RemovePointer(int id);
    // Runs every touch of this frame as a pointer; ended touches are forgotten after.
    void ProcessTouches();
    PointerEventData* FindPointer(int id) const;

    void DeactivateModule() override;

  protected:
    // Update-selected to the selected object; true when a handler used the event.
    bool SendUpdateEventToSelectedObject();
    void ClearSelection();

  private:
    PointerEventData& GetPointer(int id, bool& created);
    void ProcessPress(PointerEventData& data, SceneObject* over);
    void ProcessRelease(PointerEventData& data, SceneObject* over);
    void ProcessDrag(PointerEventData& data);
    void DeselectIfSelectionChanged(SceneObject* over, BaseEventData& data);

    std::map<int, std::unique_ptr<PointerEventData>> pointers_;
};

}  // namespace engine
