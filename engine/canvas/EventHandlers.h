/*
 * Declares one small interface per UI event, so a component takes part in just the events whose
 * interfaces it inherits. ExecuteEvents finds receivers with dynamic_cast and calls the single
 * method of the interface. Pointer and drag events carry PointerEventData, while the selection
 * events carry the plain BaseEventData.
 */
#pragma once

namespace engine {

class BaseEventData;
class PointerEventData;

// Interfaces a component implements to receive UI events. Kept together: each is one line.
class IEventSystemHandler {
  public:
    // The virtual destructor also makes the type polymorphic.
    virtual ~IEventSystemHandler() = default;
};

// Virtual inheritance, here and below, leaves a component that implements several handlers with
// one shared IEventSystemHandler base, so converting to it stays unambiguous.
class IPointerEnterHandler : public virtual IEventSystemHandler {
  public:
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};

class IPointerExitHandler : public virtual IEventSystemHandler {
  public:
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};

class IPointerDownHandler : public virtual IEventSystemHandler {
  public:
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};

class IPointerUpHandler : public virtual IEventSystemHandler {
  public:
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};

class IPointerClickHandler : public virtual IEventSystemHandler {
  public:
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};

class IDragHandler : public virtual IEventSystemHandler {
  public:
    virtual void OnDrag(PointerEventData& eventData) = 0;
};

class IUpdateSelectedHandler : public virtual IEventSystemHandler {
  public:
    virtual void OnUpdateSelected(BaseEventData& eventData) = 0;
};

class ISelectHandler : public virtual IEventSystemHandler {
  public:
    virtual void OnSelect(BaseEventData& eventData) = 0;
};

class IDeselectHandler : public virtual IEventSystemHandler {
  public:
    virtual void OnDeselect(BaseEventData& eventData) = 0;
};

}  // namespace engine
