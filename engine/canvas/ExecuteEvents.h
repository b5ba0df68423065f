#pragma once

#include <vector>

#include "engine/canvas/BaseEventData.h"
#include "engine/canvas/EventHandlers.h"
#include "engine/canvas/PointerEventData.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

// Delivery of UI events to the components of an object that implement a handler interface.
// Only active and enabled components receive events. A handler may destroy or deactivate
// things: the receivers are gathered first and each is checked again before its call.
class ExecuteEvents {
  public:
    template <class H>
    static bool CanHandle(const SceneObject* object) {
        if (!object || object->DestroyPending() || !object->ActiveInHierarchy()) return false;
        for (const auto& c : object->Components())
            if (!c->DestroyPending() && c->Enabled() && dynamic_cast<H*>(c.get())) return true;
        return false;
    }

    // The object itself or its nearest ancestor that handles H; null when none does.
    template <class H>
    static SceneObject* GetEventHandler(SceneObject* object) {
        for (SceneObject* o = object; o; o = Up(o))
            if (CanHandle<H>(o)) return o;
        return nullptr;
    }

    // Calls fn(H&) on every handling component of the object; true when one was called.
    template <class H, class F>
    static bool Execute(SceneObject* object, F&& fn) {
        if (!CanHandle<H>(object)) return false;
        std::vector<Ref<Component>> receivers;
        for (const auto& c : object->Components())
            if (dynamic_cast<H*>(c.get())) receivers.emplace_back(c.get());
        bool any = false;
        for (const Ref<Component>& r : receivers) {
            Component* c = r.Get();
            if (!c || c->DestroyPending() || !c->Enabled() || !c->Owner().ActiveInHierarchy())
                continue;
            fn(*dynamic_cast<H*>(c));
            any = true;
        }
        return any;
    }

    // Delivers to the object or its nearest handling ancestor; returns the object that took it.
    template <class H, class F>
    static SceneObject* ExecuteHierarchy(SceneObject* object, F&& fn) {
        SceneObject* target = GetEventHandler<H>(object);
        if (target && Execute<H>(target, fn)) return target;
        return nullptr;
    }

    // The events by name, each on the object itself only.
    static bool PointerEnter(SceneObject* o, PointerEventData& d) {
        return Execute<IPointerEnterHandler>(o,
                                             [&](IPointerEnterHandler& h) { h.OnPointerEnter(d); });
    }
    static bool PointerExit(SceneObject* o, PointerEventData& d) {
        return Execute<IPointerExitHandler>(o, [&](IPointerExitHandler& h) { h.OnPointerExit(d); });
    }
    static bool PointerDown(SceneObject* o, PointerEventData& d) {
        return Execute<IPointerDownHandler>(o, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
    }
    static bool PointerUp(SceneObject* o, PointerEventData& d) {
        return Execute<IPointerUpHandler>(o, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    }
    static bool PointerClick(SceneObject* o, PointerEventData& d) {
        return Execute<IPointerClickHandler>(o,
                                             [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
    }
    static bool Drag(SceneObject* o, PointerEventData& d) {
        return Execute<IDragHandler>(o, [&](IDragHandler& h) { h.OnDrag(d); });
    }
    static bool UpdateSelected(SceneObject* o, BaseEventData& d) {
        return Execute<IUpdateSelectedHandler>(
            o, [&](IUpdateSelectedHandler& h) { h.OnUpdateSelected(d); });
    }
    static bool Select(SceneObject* o, BaseEventData& d) {
        return Execute<ISelectHandler>(o, [&](ISelectHandler& h) { h.OnSelect(d); });
    }
    static bool Deselect(SceneObject* o, BaseEventData& d) {
        return Execute<IDeselectHandler>(o, [&](IDeselectHandler& h) { h.OnDeselect(d); });
    }

    // The same, to the object or its nearest handling ancestor; the object that took it.
    static SceneObject* PointerDownHierarchy(SceneObject* o, PointerEventData& d) {
        return ExecuteHierarchy<IPointerDownHandler>(
            o, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
    }
    static SceneObject* PointerUpHierarchy(SceneObject* o, PointerEventData& d) {
        return ExecuteHierarchy<IPointerUpHandler>(o,
                                                   [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    }
    static SceneObject* PointerClickHierarchy(SceneObject* o, PointerEventData& d) {
        return ExecuteHierarchy<IPointerClickHandler>(
            o, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
    }

  private:
    static SceneObject* Up(SceneObject* o) {
        Transform* p = o->GetTransform().Parent();
        return p ? &p->Owner() : nullptr;
    }
};

}  // namespace engine
