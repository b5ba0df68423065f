/*
 * Drives the text field and slider controls with simulated mouse and keyboard input and checks
 * what they store, show and report. Each test builds an event system and a canvas, then hangs a
 * control with its child objects on that canvas. Input is queued on the shared scripted source and
 * takes effect when a frame is stepped. Change and end-of-edit events run bindings by method name
 * on a recorder, whose lists are then compared in order.
 */
#include <gtest/gtest.h>

#include "canvas_fixture.h"
#include "engine/canvas/InputField.h"
#include "engine/canvas/Slider.h"
#include "engine/canvas/Text.h"

using namespace engine;

namespace {

class CanvasControlsTest : public CanvasFixture {
  protected:
    Recorder& MakeRecorder() { return rt().CreateObject("Target").AddComponent<Recorder>(); }
    // The binding carries no fixed argument, so the method receives the value the event was raised
    // with. The target is the object that owns the recorder, and the method is looked up there by
    // name.
    static UiBinding Bind(Recorder& r, const char* method) {
        UiBinding b;
        b.target = &r.Owner();
        b.method = method;
        return b;
    }

    // A 300 x 40 field at the centre with a text child, bound to the recorder.
    InputField& MakeField(Canvas& canvas, Recorder& rec) {
        SceneObject& o = Panel(canvas, "Field", {0, 0}, {300, 40});
        auto& field = o.AddComponent<InputField>();
        SceneObject& label = Rect(field, "Text", {0, 0}, {280, 30});
        field.textComponent = &label.AddComponent<Text>();
        // Changes and ends of edit go to the same method, so rec.words holds both kinds in the
        // order they came, with nothing to tell them apart but position.
        field.onValueChanged.bindings.push_back(Bind(rec, "SetWord"));
        field.onEndEdit.bindings.push_back(Bind(rec, "SetWord"));
        return field;
    }
};

TEST_F(CanvasControlsTest, InputFieldTakesKeyboardTextWhileSelected) {
    EventSystem& es = MakeEventSystem();
    Canvas& canvas = OverlayCanvas();
    Recorder& rec = MakeRecorder();
    InputField& field = MakeField(canvas, rec);

    input_->TypeText("ignored");  // not selected yet
    rt().Step();
    EXPECT_EQ(field.GetText(), "");

    Click(Centre());
    EXPECT_EQ(es.currentSelectedGameObject(), &field.Owner());
    EXPECT_TRUE(field.IsFocused());
    // The accented letter is two bytes in UTF-8. The escape ends before "llo" because l is not a
    // hex digit.
    input_->TypeText("h\xC3\xA9llo");  // "héllo"
    rt().Step();
    EXPECT_EQ(field.GetText(), "h\xC3\xA9llo");
    EXPECT_EQ(field.textComponent->text, "h\xC3\xA9llo");
    // Four backspaces take off o, l, l and the two-byte letter, leaving "h". They are handled in
    // one frame and report one change, not four.
    input_->TypeText("\b\b\b\b");  // a whole character per backspace
    rt().Step();
    EXPECT_EQ(field.GetText(), "h");
    input_->TypeText("i\n");
    rt().Step();
    EXPECT_FALSE(field.IsFocused());
    // The newline ends editing, so "hi" comes twice: once as the change and once as the end of
    // edit.
    EXPECT_EQ(rec.words, (std::vector<std::string>{"h\xC3\xA9llo", "h", "hi", "hi"}));

    // Clicking elsewhere deselects; editing that was going on ends.
    Click(Centre());
    EXPECT_TRUE(field.IsFocused());
    Click({5, 5});
    EXPECT_EQ(es.currentSelectedGameObject(), nullptr);
    EXPECT_FALSE(field.IsFocused());
    // The second focus changed no text, so the fifth entry is the end of edit caused by losing the
    // selection.
    EXPECT_EQ(rec.words.size(), 5u);
}

TEST_F(CanvasControlsTest, PasswordIsMaskedOnScreenOnlyAndKeptOutOfSceneBindings) {
    MakeEventSystem();
    Canvas& canvas = OverlayCanvas();
    Recorder& rec = MakeRecorder();
    InputField& field = MakeField(canvas, rec);
    field.contentType = InputField::ContentType::kPassword;
    field.characterLimit = 6;
    std::string heard;
    field.onEndEdit.AddListener([&](const CallArg& a) { a.ToString(heard); });

    // Typed from a script with no window: the limit counts characters, not bytes.
    field.TypeText("s3cr\xC3\xA9t!!");
    // Six characters fit, though they take seven bytes; the two exclamation marks are dropped.
    EXPECT_EQ(field.GetText(), "s3cr\xC3\xA9t");
    EXPECT_EQ(field.DisplayText(), "******");
    EXPECT_EQ(field.textComponent->text, "******");
    field.Submit();
    EXPECT_EQ(heard, "s3cr\xC3\xA9t");  // code listeners get the text
    // The bindings still run, as the count below shows, but the typed text is not what they are
    // handed.
    for (const std::string& w : rec.words) EXPECT_EQ(w.find("s3cr"), std::string::npos);
    EXPECT_EQ(rec.words.size(), 2u);  // one change, one end of edit
}

TEST_F(CanvasControlsTest, SliderFollowsThePressAndMovesFillAndHandle) {
    MakeEventSystem();
    Canvas& canvas = OverlayCanvas();
    Recorder& rec = MakeRecorder();
    SceneObject& o = Rect(canvas, "Slider", {0, 0}, {400, 20});
    auto& slider = o.AddComponent<Slider>();
    // The slider object has no image of its own. This child gives the pointer something to hit,
    // and the press goes up to the slider.
    Panel(slider, "Background", {0, 0}, {400, 20});
    SceneObject& area = Rect(slider, "Fill Area", {0, 0}, {400, 20});
    SceneObject& fill = Panel(area.GetTransform(), "Fill", {0, 0}, {0, 0});
    SceneObject& handle = Panel(area.GetTransform(), "Handle", {0, 0}, {20, 20});
    // With a zero size the fill is as large as its anchors span: full height and no width at
    // first. The slider widens it by moving the right anchor.
    static_cast<RectTransform&>(fill.GetTransform()).SetAnchorMin({0, 0});
    static_cast<RectTransform&>(fill.GetTransform()).SetAnchorMax({0, 1});
    slider.fillRect = static_cast<RectTransform*>(&fill.GetTransform());
    slider.handleRect = static_cast<RectTransform*>(&handle.GetTransform());
    // The range comes before SetValue, which clamps to it.
    slider.minValue = 0;
    slider.maxValue = 10;
    slider.wholeNumbers = true;
    slider.onValueChanged.bindings.push_back(Bind(rec, "SetNumber"));
    slider.SetValue(5);
    ASSERT_EQ(rec.numbers, (std::vector<float>{5}));

    // Pressing at three quarters of the track sets 7.5, rounded to 8.
    Click({640 + 100, 360});
    EXPECT_EQ(slider.value, 8.0f);
    EXPECT_EQ(rec.numbers.back(), 8.0f);
    auto& fr = static_cast<RectTransform&>(fill.GetTransform());
    EXPECT_NEAR(fr.AnchorMax().x, 0.8f, 1e-5f);
    // The handle sits at the rounded value, 440 + 320 = 760, not under the press at 740.
    EXPECT_NEAR(handle.GetTransform().Position().x, 640 - 200 + 0.8f * 400, 1e-3f);

    // Dragging to the far left end clamps to the minimum.
    MoveTo({640 + 100, 360});
    input_->SetMouseButton(0, true);
    rt().Step();
    // The button is still held while the pointer leaves the track. At x = 100 the raw ratio would
    // be -0.85.
    input_->SetMousePosition({100, 360});
    rt().Step();
    input_->SetMouseButton(0, false);
    rt().Step();
    EXPECT_EQ(slider.value, 0.0f);
    slider.SetValue(42);
    EXPECT_EQ(slider.value, 10.0f);
}

}  // namespace
