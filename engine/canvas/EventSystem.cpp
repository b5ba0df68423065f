/*
 * Runs UI input for a run: a per-run list of enabled event systems decides which one is current,
 * and that one updates its input modules, picks one and lets it process. Separately it keeps the
 * selected object and tells the old and new one about a change. It also gathers hits from the
 * active raycasters and sorts them front-most first. Modules and handlers can call back in here,
 * so two flags guard selection and module picking against re-entry.
 */
#include "engine/canvas/EventSystem.h"

#include <algorithm>

#include "engine/canvas/BaseInputModule.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/ExecuteEvents.h"
#include "engine/canvas/GraphicRaycaster.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeBuilder.h"
#include "engine/render/Camera.h"

namespace engine {

void EventSystem::Describe(TypeBuilder<EventSystem>& t) {
    t.Field("pixelDragThreshold", &EventSystem::pixelDragThreshold);
}

EventSystem* EventSystem::current() {
    Runtime* rt = Runtime::CurrentOrNull();
    return rt ? current(*rt) : nullptr;
}

EventSystem* EventSystem::current(Runtime& runtime) {
    auto* state = runtime.FindClassState<EventSystemState>();
    if (!state) return nullptr;
    // Walks from the newest entry back. Entries are checked again because a listed system may be
    // pending destruction or inactive, in which case the next older one takes over.
    for (auto it = state->enabled.rbegin(); it != state->enabled.rend(); ++it)
        if (EventSystem* es = it->Get(); es && !es->DestroyPending() && es->IsActiveAndEnabled())
            return es;
    return nullptr;
}

BaseInputModule* EventSystem::currentInputModule() const { return currentModule_.Get(); }

void EventSystem::OnEnabled() {
    auto& list = GetRuntime().ClassState<EventSystemState>().enabled;
    // Removing this system before appending it prevents duplicates and moves it to the end, so
    // enabling it again makes it current. Dead references are dropped in the same pass.
    std::erase_if(list, [this](const Ref<EventSystem>& r) { return r.Get() == this || !r; });
    list.emplace_back(this);
}

void EventSystem::OnDisabled() {
    auto& list = GetRuntime().ClassState<EventSystemState>().enabled;
    std::erase_if(list, [this](const Ref<EventSystem>& r) { return r.Get() == this || !r; });
    if (BaseInputModule* m = currentModule_.Get()) m->DeactivateModule();
    currentModule_.Reset();
}

void EventSystem::SetSelectedGameObject(SceneObject* object) {
    // One event data object is made on first use and then reset for each later selection.
    if (!dummyData_) dummyData_ = std::make_unique<BaseEventData>(this);
    dummyData_->Reset();
    SetSelectedGameObject(object, *dummyData_);
}

void EventSystem::SetSelectedGameObject(SceneObject* object, BaseEventData& eventData) {
    // A select handler that selects again would recurse; the first change wins.
    if (selecting_) return;
    if (object == selected_.Get()) return;
    selecting_ = true;
    // Deselect handlers run while the old object is still the selected one; select handlers
    // already see the new one. A null object simply has no receivers, so passing null clears the
    // selection.
    ExecuteEvents::Deselect(selected_.Get(), eventData);
    selected_ = Ref<SceneObject>(object);
    ExecuteEvents::Select(object, eventData);
    selecting_ = false;
}

bool EventSystem::RaycastComparer(const RaycastResult& a, const RaycastResult& b) {
    GraphicRaycaster* ma = a.module.Get();
    GraphicRaycaster* mb = b.module.Get();
    if (ma != mb && ma && mb) {
        Camera* ca = ma->EventCamera();
        Camera* cb = mb->EventCamera();
        Canvas* pa = ma->GetCanvas();
        Canvas* pb = mb->GetCanvas();
        bool oa = pa && pa->renderMode == CanvasRenderMode::kScreenSpaceOverlay;
        bool ob = pb && pb->renderMode == CanvasRenderMode::kScreenSpaceOverlay;
        // Exactly one of the two is an overlay, and it goes in front whatever the sorting orders
        // are.
        if (oa != ob) return oa;
        if (ca && cb && ca != cb && ca->depth != cb->depth) return ca->depth > cb->depth;
    }
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    // Depth is a graphic's place within its own canvas, so it is compared only for hits of the
    // same raycaster. Depth 7 on one canvas says nothing against depth 3 on another.
    if (ma == mb && a.depth != b.depth) return a.depth > b.depth;
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.index < b.index;
}

void EventSystem::RaycastAll(const PointerEventData& eventData,
                             std::vector<RaycastResult>& results) {
    results.clear();
    GetRuntime().FindObjectsOfType(raycasters_);
    for (GraphicRaycaster* r : raycasters_)
        if (r->IsActiveAndEnabled()) r->Raycast(eventData, results);
    // Numbered after all raycasters have appended, so each index is unique across canvases.
    for (size_t i = 0; i < results.size(); ++i) results[i].index = static_cast<int>(i);
    // The index breaks every tie, so this is as stable as a stable sort (which would take a
    // heap buffer on every call).
    std::sort(results.begin(), results.end(), &EventSystem::RaycastComparer);
}

void EventSystem::UpdateModules() {
    // Modules call this as they are enabled, so it may run inside itself.
    std::vector<BaseInputModule*> nested;
    // A nested call fills its own list, because refilling modules_ would invalidate the outer
    // call's loop.
    std::vector<BaseInputModule*>& modules = pickingModule_ ? nested : modules_;
    const bool outer = !pickingModule_;
    pickingModule_ = true;
    Owner().GetComponents(modules);
    modules.erase(std::remove_if(modules.begin(), modules.end(),
                                 [](BaseInputModule* m) { return !m->IsActiveAndEnabled(); }),
                  modules.end());
    // The first supported module in list order that asks to be active wins, even over the current
    // one.
    BaseInputModule* pick = nullptr;
    for (BaseInputModule* m : modules)
        if (m->IsModuleSupported() && m->ShouldActivateModule()) {
            pick = m;
            break;
        }
    // Nobody asks: keep the current one while it can run, else take the first that can.
    if (!pick) {
        BaseInputModule* cur = currentModule_.Get();
        if (cur && std::find(modules.begin(), modules.end(), cur) != modules.end())
            pick = cur;
        else
            for (BaseInputModule* m : modules)
                if (m->IsModuleSupported()) {
                    pick = m;
                    break;
                }
    }
    if (outer) pickingModule_ = false;
    BaseInputModule* old = currentModule_.Get();
    // An unchanged choice returns here, so modules are activated and deactivated only on a switch.
    if (pick == old) return;
    if (old) old->DeactivateModule();
    // Stored before activation, so a call back into this class from ActivateModule already finds
    // the new module as current.
    currentModule_ = Ref<BaseInputModule>(pick);
    if (pick) pick->ActivateModule();
}

void EventSystem::OnUpdate() {
    if (current(GetRuntime()) != this) return;
    // By index into a kept list: a module's update may enable or disable others.
    Owner().GetComponents(updating_);
    for (std::size_t i = 0; i < updating_.size(); ++i)
        if (updating_[i]->IsActiveAndEnabled()) updating_[i]->UpdateModule();
    // Picking comes after the updates, so the choice reflects what the modules have just read, and
    // the chosen one processes in the same frame.
    UpdateModules();
    if (BaseInputModule* m = currentModule_.Get(); m && m->IsActiveAndEnabled()) m->Process();
}

}  // namespace engine
