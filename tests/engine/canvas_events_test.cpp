/*
 * Checks how pointer input travels from an input module through raycasts to handlers and bound
 * methods. The tests cover presses and clicks that go up the object tree, enter and exit order,
 * bindings loaded from scene data, and which module runs when several sit on one event system.
 * Pointer handlers write to a shared list of lines and bindings write to a recorder, so both order
 * and number of calls can be compared. Two small helper components stand in for a custom input
 * module and a handler on the selected object.
 */
#include <gtest/gtest.h>

#include "canvas_fixture.h"
#include "engine/canvas/Button.h"
#include "engine/canvas/CanvasGroup.h"
#include "engine/canvas/ExecuteEvents.h"
#include "engine/canvas/Text.h"
#include "engine/canvas/Toggle.h"
#include "engine/canvas/TouchInputModule.h"

using namespace engine;

namespace {

// A module on the base module, as a gaze pointer is: the screen centre is the pointer.
class CentreModule : public BaseInputModule {
  public:
    // Runs once for each frame in which the event system picks this module. It first notifies the
    // selected object, then casts from the fixed point and passes the nearest hit on for enter and
    // exit handling.
    void Process() override {
        ++processed;
        if (SceneObject* selected = eventSystem()->currentSelectedGameObject())
            ExecuteEvents::UpdateSelected(selected, GetBaseEventData());
        // Made once and kept, because enter and exit are worked out against what this pointer was
        // over in the frame before. A new one each frame would report an enter every time.
        if (!data) data = std::make_unique<PointerEventData>(eventSystem());
        data->position = {640, 360};
        eventSystem()->RaycastAll(*data, raycastResultCache);
        data->pointerCurrentRaycast = FindFirstRaycast(raycastResultCache);
        // The chosen hit is already stored in data, so the shared list can be emptied for the next
        // cast.
        raycastResultCache.clear();
        HandlePointerExitAndEnter(*data, data->pointerCurrentRaycast.gameObject.Get());
    }
    int processed = 0;
    std::unique_ptr<PointerEventData> data;
};

// Counts the update calls that the active module sends to the selected object, one for each
// processed frame.
class SelectedCounter : public Component, public IUpdateSelectedHandler {
  public:
    void OnUpdateSelected(BaseEventData& d) override {
        ++updates;
        d.Use();
    }
    int updates = 0;
};

class CanvasEventsTest : public CanvasFixture {
  protected:
    Recorder& MakeRecorder() { return rt().CreateObject("Target").AddComponent<Recorder>(); }

    // A 200 x 80 button at the centre with a label covering it, bound to recorder.Hit.
    Button& MakeButton(Canvas& canvas, Recorder& target) {
        SceneObject& o = Panel(canvas, "Button", {0, 0}, {200, 80});
        auto& b = o.AddComponent<Button>();
        UiBinding bind;
        bind.target = &target.Owner();
        bind.method = "Hit";
        b.onClick.bindings.push_back(bind);
        // The label leaves a 10 pixel border of the button free on each side, so a press at the
        // centre lands on the label and not on the button's image.
        SceneObject& label = Rect(b, "Label", {0, 0}, {180, 60});
        label.AddComponent<Text>().text = "Press";
        return b;
    }
};

TEST_F(CanvasEventsTest, ClickOnTheLabelInsideAButtonReachesTheButton) {
    MakeEventSystem();
    Canvas& canvas = OverlayCanvas();
    Recorder& rec = MakeRecorder();
    Button& button = MakeButton(canvas, rec);

    Click(Centre());
    EXPECT_EQ(rec.hits, 1);
    // The label was what the pointer was over; the press went up to the button.
    auto* module = EventSystem::current()->currentInputModule();
    // The cast holds because MakeEventSystem adds only the standalone module and this test adds no
    // other.
    auto* data =
        static_cast<StandaloneInputModule*>(module)->FindPointer(PointerInputModule::kMouseId);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->pointerCurrentRaycast.gameObject->Name(), "Label");
    EXPECT_EQ(data->lastPress.Get(), &button.Owner());
    EXPECT_EQ(EventSystem::current()->currentSelectedGameObject(), &button.Owner());

    // Released somewhere else: no click. Not interactable: no click.
    MoveTo(Centre());
    input_->SetMouseButton(0, true);
    rt().Step();
    // The move and the release are set before the same step, so that frame sees the button go up
    // at (10, 10), away from where it was pressed.
    input_->SetMousePosition({10, 10});
    input_->SetMouseButton(0, false);
    rt().Step();
    EXPECT_EQ(rec.hits, 1);
    button.interactable = false;
    Click(Centre());
    EXPECT_EQ(rec.hits, 1);
    // Switched back on first, so that the group added next is the only thing that blocks the
    // click.
    button.interactable = true;
    button.Owner().AddComponent<CanvasGroup>().interactable = false;
    Click(Centre());
    EXPECT_EQ(rec.hits, 1);
}

TEST_F(CanvasEventsTest, MovingFromAToBGivesExitAThenEnterB) {
    MakeEventSystem();
    Canvas& canvas = OverlayCanvas();
    // P has no image, so it can only be entered through a child. A covers x from 390 to 590 and B
    // from 690 to 890.
    SceneObject& parent = Rect(canvas, "P", {0, 0}, {600, 200});
    SceneObject& a = Panel(parent.GetTransform(), "A", {-150, 0}, {200, 100});
    SceneObject& b = Panel(parent.GetTransform(), "B", {150, 0}, {200, 100});
    for (SceneObject* o : {&parent, &a, &b}) o->AddComponent<PointerLog>().lines = &lines;

    MoveTo({640 - 150, 360});
    // Enter runs from the object hit up to its ancestors.
    EXPECT_EQ(lines, (std::vector<std::string>{"enter A", "enter P"}));
    lines.clear();
    MoveTo({640 + 150, 360});
    // P is an ancestor of both A and B, so the walk out of A and the walk into B stop below it.
    EXPECT_EQ(lines, (std::vector<std::string>{"exit A", "enter B"}));  // P stays entered
    lines.clear();
    MoveTo({640 + 160, 360});
    EXPECT_TRUE(lines.empty());
    MoveTo({5, 5});
    // The point lies outside P as well, so exit goes all the way up, child first.
    EXPECT_EQ(lines, (std::vector<std::string>{"exit B", "exit P"}));
}

TEST_F(CanvasEventsTest, DownUpAndClickGoToTheNearestHandlingAncestor) {
    MakeEventSystem();
    Canvas& canvas = OverlayCanvas();
    SceneObject& outer = Panel(canvas, "Outer", {0, 0}, {300, 300});
    outer.AddComponent<PointerLog>().lines = &lines;
    SceneObject& middle = Rect(outer.GetTransform(), "Middle", {0, 0}, {200, 200});
    // Inner takes the hit but has no handler, and Middle has neither image nor handler, so events
    // must pass two levels to reach Outer.
    Panel(middle.GetTransform(), "Inner", {0, 0}, {100, 100});

    Click(Centre());
    EXPECT_EQ(lines,
              (std::vector<std::string>{"enter Outer", "down Outer", "up Outer", "click Outer"}));
    // The same search from code, as a gaze module would use it.
    PointerEventData d(EventSystem::current());
    // The call returns the object that handled the click, starting at the one given and going up.
    EXPECT_EQ(ExecuteEvents::PointerClickHierarchy(canvas.Owner().Find("Outer/Middle/Inner"), d),
              &outer);
    // The search does not go down: the canvas has no click handler, and Outer below it is not
    // considered.
    EXPECT_EQ(ExecuteEvents::PointerClickHierarchy(&canvas.Owner(), d), nullptr);
}

TEST_F(CanvasEventsTest, ToggleBindingReceivesTheNewState) {
    MakeEventSystem();
    // The ids link objects to each other. The three bindings cover the cases of a method given the
    // new state, a method given a fixed argument from the file, and a method of the object itself
    // and not of a component.
    WriteAsset("scenes/toggle.json", R"({"objects": [
      {"id": 1, "name": "Canvas", "transform": {"type": "RectTransform"},
       "components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"}]},
      {"id": 2, "name": "Toggle", "parent": 1,
       "transform": {"type": "RectTransform", "sizeDelta": [100, 100]},
       "components": [{"type": "Image"},
                      {"type": "Toggle", "fields": {"isOn": false, "graphic": {"object": 3},
                       "onValueChanged": [{"target": {"object": 4}, "method": "SetFlag"},
                                          {"target": {"object": 4}, "method": "SetWord",
                                           "arg": "changed"},
                                          {"target": {"object": 5}, "method": "SetActive"}]}}]},
      {"id": 3, "name": "Check", "parent": 2, "transform": {"type": "RectTransform"},
       "components": [{"type": "Image", "fields": {"raycastTarget": false}}]},
      {"id": 4, "name": "Target", "components": [{"type": "Recorder"}]},
      {"id": 5, "name": "Shown", "active": false}]})");
    ASSERT_NE(Load("scenes/toggle.json"), nullptr);
    rt().Step();
    auto* toggle = rt().FindObjectOfType<Toggle>();
    auto* rec = rt().FindObjectOfType<Recorder>();
    ASSERT_TRUE(toggle && rec);
    auto* check = rt().FindObject("Check")->GetComponent<UiImage>();
    // The toggle starts off, so its graphic is faded out; it is not deactivated, which is why
    // FindObject still finds it.
    EXPECT_EQ(check->Fade(), 0.0f);

    Click(Centre());
    EXPECT_TRUE(toggle->isOn);
    EXPECT_EQ(rec->flags, (std::vector<bool>{true}));
    EXPECT_EQ(rec->words, (std::vector<std::string>{"changed"}));
    EXPECT_EQ(check->Fade(), 1.0f);
    // The first click made this object active. The pointer is taken now because after the second
    // click a lookup by name would no longer find it.
    SceneObject* shown = rt().FindObject("Shown");  // finds active objects only
    ASSERT_NE(shown, nullptr);
    Click(Centre());
    EXPECT_EQ(rec->flags, (std::vector<bool>{true, false}));
    EXPECT_FALSE(shown->ActiveSelf());

    // Setting the same state, or setting without notice, runs no binding.
    toggle->SetIsOn(false);
    toggle->SetIsOnWithoutNotify(true);
    EXPECT_EQ(rec->flags.size(), 2u);
}

TEST_F(CanvasEventsTest, BadBindingAndMissingSpriteLogOneLineEachAndTheRestWorks) {
    MakeEventSystem();
    // The unknown method stands before the good one on purpose, so the test shows that a failed
    // binding does not stop those after it.
    WriteAsset("scenes/bad.json", R"({"objects": [
      {"id": 1, "name": "Canvas", "transform": {"type": "RectTransform"},
       "components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"}]},
      {"id": 2, "name": "Button", "parent": 1,
       "transform": {"type": "RectTransform", "sizeDelta": [100, 100]},
       "components": [{"type": "Image", "fields": {"sprite": {"asset": "textures/nothere.png"}}},
                      {"type": "Button", "fields": {"onClick": [
                         {"target": {"object": 3}, "method": "NoSuchOperation"},
                         {"target": {"object": 3}, "method": "Hit"}]}}]},
      {"id": 3, "name": "Target", "components": [{"type": "Recorder"}]}]})");
    ASSERT_NE(Load("scenes/bad.json"), nullptr);
    rt().Step();
    // The line is there before any click. The same count after two clicks below shows that using
    // the binding does not log again.
    EXPECT_EQ(log_->Count("NoSuchOperation"), 1u);
    EXPECT_EQ(log_->Count("nothere.png"), 1u);

    auto* rec = rt().FindObjectOfType<Recorder>();
    ASSERT_NE(rec, nullptr);
    Click(Centre());
    Click(Centre());
    EXPECT_EQ(rec->hits, 2);
    EXPECT_EQ(log_->Count("NoSuchOperation"), 1u);
    EXPECT_EQ(rt().FindObject("Button")->GetComponent<UiImage>()->sprite, nullptr);
}

TEST_F(CanvasEventsTest, OnlyOneModuleProcessesAndEachCanBeSwitchedOff) {
    EventSystem& es = MakeEventSystem();
    // Added after the standalone module on the same object, which puts it second in line when both
    // could run.
    auto& touch = es.Owner().AddComponent<TouchInputModule>();
    auto* standalone = es.Owner().GetComponent<StandaloneInputModule>();
    Canvas& canvas = OverlayCanvas();
    Recorder& rec = MakeRecorder();
    MakeButton(canvas, rec);

    // A tap also drives the mouse; still one click, from one module.
    input_->Tap(rt().GetTime().frameCount + 1, Centre());
    rt().RunFrames(3);
    EXPECT_EQ(rec.hits, 1);
    EXPECT_EQ(es.currentInputModule(), standalone);

    // With the first module disabled the event system passes on to the next one, and the same tap
    // now arrives through touch.
    standalone->SetEnabled(false);
    input_->Tap(rt().GetTime().frameCount + 1, Centre());
    rt().RunFrames(3);
    EXPECT_EQ(rec.hits, 2);
    EXPECT_EQ(es.currentInputModule(), &touch);

    // The touch module takes no mouse; with it off too nothing processes.
    Click(Centre());
    EXPECT_EQ(rec.hits, 2);
    touch.SetEnabled(false);
    input_->Tap(rt().GetTime().frameCount + 1, Centre());
    rt().RunFrames(3);
    EXPECT_EQ(rec.hits, 2);
    // The current module is cleared, not left at the last one that ran.
    EXPECT_EQ(es.currentInputModule(), nullptr);
}

TEST_F(CanvasEventsTest, AModuleOnTheBaseModuleRunsWhileTheStandardOneIsIdle) {
    EventSystem& es = MakeEventSystem();
    auto& centre = es.Owner().AddComponent<CentreModule>();
    Canvas& canvas = OverlayCanvas();
    SceneObject& target = Panel(canvas, "Target", {0, 0}, {100, 100});
    target.AddComponent<PointerLog>().lines = &lines;
    auto& counter = target.AddComponent<SelectedCounter>();
    // Selected before the first frame, so the update count can match the frame count exactly.
    es.SetSelectedGameObject(&target);

    rt().RunFrames(2);
    EXPECT_EQ(es.currentInputModule(), &centre);
    EXPECT_EQ(centre.processed, 2);
    EXPECT_EQ(counter.updates, 2);
    // Two frames over the same object give one enter, since the module keeps its pointer data
    // between them.
    EXPECT_EQ(lines, (std::vector<std::string>{"enter Target"}));

    // The mouse moves: the standard module, first on the object, asks and takes over.
    input_->SetMousePosition({5, 5});
    rt().Step();
    EXPECT_EQ(es.currentInputModule(), es.Owner().GetComponent<StandaloneInputModule>());
    // The module that lost its turn is not processed in that frame, so its count stays at 2.
    EXPECT_EQ(centre.processed, 2);
    EXPECT_EQ(counter.updates, 3);  // the standard module delivers it too
}

}  // namespace
