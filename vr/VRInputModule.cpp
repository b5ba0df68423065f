/*
 * Turns the gaze into UI pointer events, with Process driving every step of a frame. It raycasts
 * from the screen centre into lookData, keeps the hit in currentLook, sends enter and exit events,
 * and places the cursor. It then times how long the gaze rests on one selectable object, using
 * lastActiveButton and lookTimer, and ends in SimulatePress. The cursor and the progress bar are
 * children of the canvas being looked at, created on demand and found again by name. Whenever the
 * standalone module is enabled, the steps stop early and this module disables itself.
 */
#include "vr/VRInputModule.h"

#include "engine/canvas/Button.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasGroup.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/ExecuteEvents.h"
#include "engine/canvas/RawImage.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/RectTransformUtility.h"
#include "engine/canvas/Slider.h"
#include "engine/canvas/StandaloneInputModule.h"
#include "engine/canvas/Toggle.h"
#include "engine/canvas/UiImage.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/TypeBuilder.h"
#include "engine/input/Input.h"
#include "engine/render/Texture.h"

namespace vr {

using engine::Canvas;
using engine::ExecuteEvents;
using engine::RectTransform;
using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

namespace {

SceneObject* ParentOf(const SceneObject& o) {
    engine::Transform* p = o.GetTransform().Parent();
    return p ? &p->Owner() : nullptr;
}

// The world size of the canvas rectangle's sides, as the gaze graphics are sized from it.
float CanvasSpan(const Canvas& canvas) {
    // The sum of both sides, so an 800 by 600 canvas gives 1400: a bar of 112 and a pointer of 56.
    // Without a rectangle the size is 0.
    RectTransform* rt = canvas.GetRectTransform();
    if (!rt) return 0.0f;
    RectTransform::Rect r = rt->GetRect();
    return r.width + r.height;
}

// A new rectangle child of the canvas that keeps its world pose, square, last in order.
template <class G>
G& MakeCanvasChild(Canvas& canvas, const char* name, float side) {
    SceneObject& o = canvas.GetRuntime().CreateObject(name);
    G& graphic = o.AddComponent<G>();
    auto* rt = dynamic_cast<RectTransform*>(&o.GetTransform());
    o.GetTransform().SetParent(&canvas.GetTransform(), true);
    // Keeping the world pose can leave a compensating local scale; setting it to 1 makes the child
    // follow the canvas scale, in whose units side is given.
    o.GetTransform().SetLocalScale(Vec3(1.0f));
    if (rt) rt->SetSizeDelta(Vec2(side));
    o.GetTransform().SetAsLastSibling();
    return graphic;
}

// Lets the gaze ray pass through the bar. If the bar could be hit, it would replace the button
// beneath it as the target and restart the dwell. A group that already exists is left as it is.
void AddQuietCanvasGroup(SceneObject& o) {
    if (o.GetComponent<engine::CanvasGroup>()) return;
    auto& group = o.AddComponent<engine::CanvasGroup>();
    group.interactable = false;
    group.blocksRaycasts = false;
}

}  // namespace

void VRInputModule::Describe(engine::TypeBuilder<VRInputModule>& t) {
    t.Field("timeToLookPress", &VRInputModule::timeToLookPress);
    t.Field("circleProgressBarSprite", &VRInputModule::circleProgressBarSprite);
    t.Field("vrPointerTexture", &VRInputModule::vrPointerTexture);
    t.Field("submitButtonName", &VRInputModule::submitButtonName);
    t.Field("cursor", &VRInputModule::cursor);
    t.Method("Init", &VRInputModule::Init);
}

void VRInputModule::OnCreated() { Init(); }

void VRInputModule::Init() {
    if (initialized) return;
    sim = GetComponent<engine::StandaloneInputModule>();
    initialized = true;
}

void VRInputModule::SetProgressBarTexture(std::shared_ptr<const engine::Texture> sprite) {
    Init();
    circleProgressBarSprite = std::move(sprite);
}

void VRInputModule::SetVRpointerTexture(std::shared_ptr<const engine::Texture> texture) {
    Init();
    vrPointerTexture = std::move(texture);
}

double VRInputModule::Now() const { return GetRuntime().GetTime().realtimeSinceStartup; }

// Without a standalone module on the same object sim stays empty, and the gaze remains in charge.
bool VRInputModule::SimEnabled() const {
    engine::StandaloneInputModule* s = sim.Get();
    return s && s->Enabled();
}

bool VRInputModule::IsSelectable(const SceneObject& o) {
    // Toggles and sliders count only through a parent or grandparent, buttons through the object
    // itself or its parent. A fill image two levels below a slider passes, while one named
    // "Handle" at that depth does not.
    if (o.GetComponent<engine::Button>()) return true;
    SceneObject* parent = ParentOf(o);
    if (!parent) return false;
    if (parent->GetComponent<engine::Button>() || parent->GetComponent<engine::Toggle>() ||
        parent->GetComponent<engine::Slider>())
        return true;
    SceneObject* grand = ParentOf(*parent);
    if (!grand) return false;
    if (grand->GetComponent<engine::Slider>() && o.Name() != kSliderHandleName) return true;
    return grand->GetComponent<engine::Toggle>() != nullptr;
}

engine::PointerEventData* VRInputModule::GetLookPointerEventData() {
    if (SimEnabled()) return nullptr;
    engine::EventSystem* es = eventSystem();
    if (!es) return nullptr;
    // One event object is kept across frames, since later steps and SimulatePress read the last
    // raycast from it. Reset clears its used state before the new cast.
    if (!lookData) lookData = std::make_unique<engine::PointerEventData>(es);
    lookData->Reset();
    lookData->delta = Vec2(0.0f);
    lookData->scrollDelta = Vec2(0.0f);
    const engine::Screen& screen = GetRuntime().GetScreen();
    lookData->position =
        Vec2(static_cast<float>(screen.width / 2), static_cast<float>(screen.height / 2));
    es->RaycastAll(*lookData, raycastResultCache);
    lookData->pointerCurrentRaycast = FindFirstRaycast(raycastResultCache);
    // Emptied at once so that the next cast starts with no hits from this frame.
    raycastResultCache.clear();
    return lookData.get();
}

void VRInputModule::UpdateCursor() {
    RectTransform* c = cursor.Get();
    if (SimEnabled() || !c || !lookData) return;
    SceneObject* hit = lookData->pointerCurrentRaycast.gameObject.Get();
    auto* rect = hit ? dynamic_cast<RectTransform*>(&hit->GetTransform()) : nullptr;
    Vec3 at(0.0f);
    // Position and rotation come from the rectangle that was hit, so the cursor lies flat on
    // tilted panels. A hit without a rectangle, or a failed projection, hides it.
    if (rect && ProjectGaze(*rect, at)) {
        c->SetPosition(at);
        c->SetRotation(rect->Rotation());
        c->Owner().SetActive(true);
    } else {
        c->Owner().SetActive(false);
    }
}

bool VRInputModule::ProjectGaze(const RectTransform& rect, Vec3& world) const {
    if (!lookData) return false;
    return engine::RectTransformUtility::ScreenPointToWorldPointInRectangle(
        rect, lookData->position, lookData->enterEventCamera(), world);
}

bool VRInputModule::SendUpdateEventToSelectedObject() {
    engine::EventSystem* es = eventSystem();
    if (SimEnabled() || !es) return false;
    SceneObject* selected = es->currentSelectedGameObject();
    if (!selected) return false;
    engine::BaseEventData& data = GetBaseEventData();
    ExecuteEvents::UpdateSelected(selected, data);
    return data.used;
}

void VRInputModule::ClearSelection() {
    engine::EventSystem* es = eventSystem();
    if (es && es->currentSelectedGameObject())
        es->SetSelectedGameObject(nullptr, GetBaseEventData());
}

void VRInputModule::HideProgressBar() {
    // The bar is hidden and forgotten but not destroyed; GetProgressBar finds it by name and shows
    // it again.
    if (engine::UiImage* bar = circleProgressBar.Get()) bar->Owner().SetActive(false);
    circleProgressBar.Reset();
}

void VRInputModule::Process() {
    if (SimEnabled()) {
        SetEnabled(false);
        return;
    }
    bool cursorShown = false;
    // The cursor sits right at the screen centre and has no quiet canvas group, so it is hidden
    // during the raycast to keep it from being the hit itself. Its earlier state returns
    // afterwards.
    if (RectTransform* c = cursor.Get()) {
        cursorShown = c->Owner().ActiveSelf();
        c->Owner().SetActive(false);
    }
    SendUpdateEventToSelectedObject();
    engine::PointerEventData* look = GetLookPointerEventData();
    currentLook = look ? look->pointerCurrentRaycast.gameObject.Get() : nullptr;
    if (cursorShown)
        if (RectTransform* c = cursor.Get()) c->Owner().SetActive(true);
    if (!currentLook) ClearSelection();
    // Also called with no target, so the object last looked at still gets its exit event.
    if (look) HandlePointerExitAndEnter(*look, currentLook.Get());
    UpdateCursor();
    if (currentLook && GetRuntime().Get<engine::Input>().GetButtonDown(submitButtonName))
        SimulatePress();

    SceneObject* looked = currentLook.Get();
    if (!looked) {
        // Forgotten, not hidden: the cursor was hidden above; the next dwell finds the bar.
        lastActiveButton.Reset();
        circleProgressBar.Reset();
        cursor.Reset();
        ClearSelection();
        return;
    }
    Canvas* canvas = looked->GetComponentInParent<Canvas>();
    // Looking at a plain part of a panel cancels the dwell but keeps the cursor visible.
    if (!IsSelectable(*looked)) {
        lastActiveButton.Reset();
        HideProgressBar();
        ClearSelection();
        CursorStep(canvas);
        return;
    }
    // A new target only starts the clock. The bar appears on a later frame and begins to fill on
    // the one after that.
    if (lastActiveButton.Get() != looked) {
        lastActiveButton = looked;
        lookTimer = Now();
        HideProgressBar();
        CursorStep(canvas);
        return;
    }
    if (circleProgressBar) {
        PlaceProgressBar(*looked);
        circleProgressBar->SetFillAmount(static_cast<float>((Now() - lookTimer) / timeToLookPress));
    } else if (Now() - lookTimer > 0.0) {
        GetProgressBar(canvas);
    }
    if (Now() - lookTimer > timeToLookPress) {
        HideProgressBar();
        SimulatePress();
        // Puts the start time in the future, so a steady gaze does not press again at once. With 2
        // s, a press at 12 s sets it to 18 s: the bar returns after that and the next press
        // follows after 20 s.
        lookTimer = Now() + 3.0 * timeToLookPress;
    }
    CursorStep(canvas);
}

void VRInputModule::PlaceProgressBar(SceneObject& look) {
    engine::UiImage* bar = circleProgressBar.Get();
    auto* rect = dynamic_cast<RectTransform*>(&look.GetTransform());
    Vec3 at(0.0f);
    if (!bar || !rect || !ProjectGaze(*rect, at)) return;
    engine::Transform& t = bar->GetTransform();
    t.SetPosition(at);
    t.SetRotation(rect->Rotation());
    // Shifts the bar off the point just projected, so it does not lie in the same plane as the
    // target.
    t.Translate(Vec3(0.0f, 0.0f, -0.1f));
}

void VRInputModule::GetProgressBar(Canvas* canvas) {
    if (!canvas) return;
    // Each canvas keeps one bar under this name. A reused bar starts again at zero fill, so the
    // level from an earlier dwell does not show.
    if (engine::Transform* found = canvas->GetTransform().Find(kProgressBarName)) {
        SceneObject& o = found->Owner();
        engine::UiImage* image = o.GetComponent<engine::UiImage>();
        if (!image) image = &o.AddComponent<engine::UiImage>();
        image->SetFillAmount(0.0f);
        found->SetAsLastSibling();
        AddQuietCanvasGroup(o);
        o.SetActive(true);
        circleProgressBar = image;
        return;
    }
    auto& image =
        MakeCanvasChild<engine::UiImage>(*canvas, kProgressBarName, CanvasSpan(*canvas) * 0.08f);
    image.sprite = circleProgressBarSprite;
    image.type = engine::UiImage::Type::kFilled;
    image.fillMethod = engine::UiImage::FillMethod::kRadial360;
    image.fillOrigin = 2;
    image.SetFillAmount(0.0f);
    image.GetTransform().SetAsLastSibling();
    AddQuietCanvasGroup(image.Owner());
    // Without a sprite the bar is made fully transparent rather than drawn as a plain white
    // square; the dwell still works.
    if (!circleProgressBarSprite) image.color = engine::Color(1.0f, 1.0f, 1.0f, 0.0f);
    circleProgressBar = &image;
}

void VRInputModule::CursorStep(Canvas* canvas) {
    // A cursor already held is kept whatever canvas is passed. Process drops it when the gaze hits
    // nothing, and the next canvas looked at then supplies its own.
    if (cursor || !canvas) return;
    if (engine::Transform* found = canvas->GetTransform().Find(kPointerName)) {
        if (auto* rect = dynamic_cast<RectTransform*>(found)) {
            cursor = rect;
            rect->SetAsLastSibling();
            return;
        }
    }
    auto& image =
        MakeCanvasChild<engine::RawImage>(*canvas, kPointerName, CanvasSpan(*canvas) * 0.04f);
    if (auto* rect = dynamic_cast<RectTransform*>(&image.GetTransform())) {
        // The pivot is what SetPosition places on the gaze point, so the spot 30 percent across
        // and 85 percent up the texture acts as the tip.
        rect->SetPivot(Vec2(0.3f, 0.85f));
        cursor = rect;
    }
    image.texture = vrPointerTexture;
    if (!vrPointerTexture) image.color = engine::Color(1.0f, 1.0f, 1.0f, 0.0f);
}

void VRInputModule::SimulatePress() {
    if (SimEnabled() || !lookData) return;
    ClearSelection();
    engine::PointerEventData& data = *lookData;
    data.pressPosition = data.position;
    data.pointerPressRaycast = data.pointerCurrentRaycast;
    data.pointerPress.Reset();
    SceneObject* look = currentLook.Get();
    if (!look) return;
    // Stands in as the release target when no handler takes the press or the click, so a
    // pointer-up is still sent from the object looked at.
    currentPressed = look;
    // The object that takes the press also gets the click. Only when none up the hierarchy takes a
    // press is a click handler looked for separately.
    if (SceneObject* handler = ExecuteEvents::PointerDownHierarchy(look, data)) {
        currentPressed = handler;
        ExecuteEvents::PointerClick(handler, data);
    } else if (SceneObject* clicked = ExecuteEvents::PointerClickHierarchy(look, data)) {
        currentPressed = clicked;
    }
    // Read back through the reference and tested again, since the handlers called above may have
    // removed the object.
    if (SceneObject* pressed = currentPressed.Get())
        ExecuteEvents::PointerUpHierarchy(pressed, data);
}

}  // namespace vr
