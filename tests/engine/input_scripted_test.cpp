/*
 * Feeds scripted input to the engine and checks what Input reports after a step. Changes are
 * either queued for a numbered frame with At or a JSON script, or set directly on the source and
 * picked up by the next step. The fixture shares one script between the test and Input, so a test
 * can go on changing it while frames run. Frame numbers start at 1 with the first step, which is
 * why the order of steps and changes matters throughout.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "tests/engine/EngineFixture.h"

using engine::Input;
using engine::ScriptedInput;
using engine::TouchPhase;

namespace {

class InputTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        script_ = std::make_shared<ScriptedInput>();
        // The test keeps its own shared pointer to the same source, so later calls on script_
        // reach Input without setting it again.
        input().SetSource(script_);
    }
    Input& input() { return rt().Get<Input>(); }
    std::shared_ptr<ScriptedInput> script_;
};

// What a component sees of one key and two axes in its per-frame step.
class JoystickReader : public engine::Component {
  public:
    struct Seen {
        float axis1, axis2, horizontal, vertical;
        bool held, down, up;
    };
    void OnUpdate() override {
        auto& in = GetRuntime().Get<Input>();
        // Adds one entry per update, so the index in the list is the frame number minus one when
        // the reader runs from frame 1.
        seen.push_back({in.GetAxis("Axis1"), in.GetAxis("Axis2"), in.GetAxis("Horizontal"),
                        in.GetAxis("Vertical"), in.GetKey("joystick button 3"),
                        in.GetKeyDown("joystick button 3"), in.GetKeyUp("joystick button 3")});
    }
    std::vector<Seen> seen;
};

TEST_F(InputTest, ScriptedJoystickDrivesTwoAxesAndOneFrameEdges) {
    auto& reader = rt().CreateObject("reader").AddComponent<JoystickReader>();
    rt().Step();  // frame 1: the reader's first run
    // Queued after frame 1 has run, so the first entry still shows the idle state. The change is
    // due in frame 2 and is visible to updates of that same frame.
    script_->At(2, [](ScriptedInput& s) {
        s.SetAxis("Axis1", 0.8f);
        s.SetAxis("Axis2", -0.6f);
        s.SetKey("joystick button 3", true);
    });
    script_->At(4, [](ScriptedInput& s) { s.SetKey("joystick button 3", false); });
    script_->At(5, [](ScriptedInput& s) { s.SetAxis("Axis1", 0.0f); });
    rt().RunFrames(5);  // frames 2..6

    // One single step plus five more gives six entries; s[1] is frame 2 and s[4] is frame 5.
    ASSERT_EQ(reader.seen.size(), 6u);
    const auto& s = reader.seen;
    // Both axes deflected at once, each read by its own name; the first stick also drives
    // the named axes, up (negative Axis2) reading as positive Vertical.
    EXPECT_FLOAT_EQ(s[1].axis1, 0.8f);
    EXPECT_FLOAT_EQ(s[1].axis2, -0.6f);
    EXPECT_FLOAT_EQ(s[1].horizontal, 0.8f);
    EXPECT_FLOAT_EQ(s[1].vertical, 0.6f);
    EXPECT_FLOAT_EQ(s[3].axis2, -0.6f);  // values hold until changed
    EXPECT_FLOAT_EQ(s[4].axis1, 0.0f);
    EXPECT_FLOAT_EQ(s[4].axis2, -0.6f);

    std::vector<bool> held, down, up;
    for (const auto& f : s) {
        held.push_back(f.held);
        down.push_back(f.down);
        up.push_back(f.up);
    }
    // Pressed in frame 2 and released in frame 4: held covers frames 2 and 3, down is true in
    // frame 2 alone and up in frame 4 alone. In the release frame the key already counts as not
    // held.
    EXPECT_EQ(held, (std::vector<bool>{false, true, true, false, false, false}));
    EXPECT_EQ(down, (std::vector<bool>{false, true, false, false, false, false}));
    EXPECT_EQ(up, (std::vector<bool>{false, false, false, true, false, false}));
}

TEST_F(InputTest, NumberedJoystickKeysCountForAnyJoystickAndButtonsCombineTheirKeys) {
    // Set outside At, the key takes effect in the next step and stays down until it is set to
    // false.
    script_->SetKey("joystick 2 button 5", true);
    rt().Step();
    EXPECT_TRUE(input().anyKeyDown());
    EXPECT_TRUE(input().GetKey("joystick button 5"));
    EXPECT_TRUE(input().GetKeyDown("joystick 2 button 5"));
    // A numbered key also answers to the name without a joystick number, but not to the name of a
    // different joystick.
    EXPECT_FALSE(input().GetKey("joystick 1 button 5"));

    // Fire1 is held by ctrl, mouse 0 or joystick button 0; it goes down once.
    script_->SetKey("left ctrl", true);
    rt().Step();
    EXPECT_TRUE(input().GetButtonDown("Fire1"));
    script_->SetMouseButton(0, true);
    rt().Step();
    EXPECT_TRUE(input().GetButton("Fire1"));
    // The button was already held through left ctrl, so a second key joining in gives no new press
    // edge.
    EXPECT_FALSE(input().GetButtonDown("Fire1"));
    EXPECT_TRUE(input().anyKeyDown());  // the mouse button
    script_->SetKey("left ctrl", false);
    script_->SetMouseButton(0, false);
    rt().Step();
    // The up edge needs all of the button's keys released; here ctrl and the mouse button go in
    // the same frame.
    EXPECT_TRUE(input().GetButtonUp("Fire1"));
    EXPECT_TRUE(input().anyKey());  // joystick 2 button 5 is still held
    EXPECT_FALSE(input().anyKeyDown());

    struct Case {
        const char* key;
        const char* button;
    } cases[] = {{"return", "Submit"},
                 {"joystick button 0", "Submit"},
                 {"escape", "Cancel"},
                 {"joystick button 1", "Cancel"}};
    // Releasing the key and stepping before the next case puts the button back to idle. Without
    // that, the second key of "Submit" would join a held button and show no down edge.
    for (const auto& c : cases) {
        script_->SetKey(c.key, true);
        rt().Step();
        EXPECT_TRUE(input().GetButtonDown(c.button)) << c.key;
        script_->SetKey(c.key, false);
        rt().Step();
        EXPECT_TRUE(input().GetButtonUp(c.button)) << c.key;
    }

    // A button defined at run time works from the next step on, with any of its listed keys.
    input().DefineButton("Grab", {"g", "joystick button 7"});
    script_->SetKey("joystick button 7", true);
    rt().Step();
    EXPECT_TRUE(input().GetButtonDown("Grab"));
}

TEST_F(InputTest, KeyboardAxesAreSmoothedButRawIsImmediate) {
    // fixedRawStep 0.125 s: a held arrow moves the axis by 3/s x 0.125 = 0.375 per frame.
    script_->SetKey("right", true);
    std::vector<float> smooth, raw;
    for (int i = 0; i < 4; ++i) {
        rt().Step();
        smooth.push_back(input().GetAxis("Horizontal"));
        raw.push_back(input().GetAxisRaw("Horizontal"));
    }
    // The third step would reach 1.125 and is clamped to 1. Comparing floats exactly works because
    // 0.375, 0.75 and 1 have exact binary forms.
    EXPECT_EQ(smooth, (std::vector<float>{0.375f, 0.75f, 1.0f, 1.0f}));
    EXPECT_EQ(raw, (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f}));
    // Reversing snaps through zero.
    script_->SetKey("right", false);
    // Both changes fall in one frame, so the axis goes straight from full right to a left key. It
    // drops from 1 to 0 and then moves one step of 0.375; without the snap it would read 0.625.
    script_->SetKey("a", true);
    rt().Step();
    EXPECT_FLOAT_EQ(input().GetAxis("Horizontal"), -0.375f);
    // A stick deflected further than the keys wins.
    script_->SetAxis("Axis1", -0.9f);
    rt().Step();
    // The held "a" would have brought the smoothed value to -0.75 by this frame, so the stick's
    // -0.9 is the larger deflection.
    EXPECT_FLOAT_EQ(input().GetAxis("Horizontal"), -0.9f);
    script_->SetKey("s", true);
    rt().Step();
    // The raw value is full after a single step, where the smoothed one would still be at -0.375.
    EXPECT_FLOAT_EQ(input().GetAxisRaw("Vertical"), -1.0f);
}

TEST_F(InputTest, TouchPhasesAndTheMouseMadeFromTheFirstFinger) {
    // A tap is a finger down in the given frame and up in the next, so this one needs no matching
    // release.
    script_->Tap(2, {100.0f, 50.0f});
    // Finger 3 starts in the frame after the tap has ended and is never lifted, which the last
    // checks rely on.
    script_->At(4, [](ScriptedInput& s) { s.SetTouch(3, {10.0f, 10.0f}); });
    script_->At(5, [](ScriptedInput& s) { s.SetTouch(3, {14.0f, 13.0f}); });
    rt().Step();
    EXPECT_EQ(input().touchCount(), 0);
    EXPECT_FALSE(input().GetMouseButton(0));

    rt().Step();  // 2: finger down
    ASSERT_EQ(input().touchCount(), 1);
    EXPECT_EQ(input().GetTouch(0).phase, TouchPhase::kBegan);
    EXPECT_EQ(input().GetTouch(0).position, glm::vec2(100.0f, 50.0f));
    EXPECT_TRUE(input().GetMouseButtonDown(0));
    EXPECT_EQ(input().mousePosition(), glm::vec2(100.0f, 50.0f));

    rt().Step();  // 3: lifted, reported once more as ended
    ASSERT_EQ(input().touchCount(), 1);
    EXPECT_EQ(input().GetTouch(0).phase, TouchPhase::kEnded);
    // In the frame of the lift the touch is still listed, while the mouse button made from it
    // already reads as up and no longer held.
    EXPECT_TRUE(input().GetMouseButtonUp(0));
    EXPECT_FALSE(input().GetMouseButton(0));

    rt().Step();  // 4: another finger
    ASSERT_EQ(input().touchCount(), 1);
    // The ended finger has left the list, so the new one sits at index 0. The index is a position
    // in the list and not the finger's id.
    EXPECT_EQ(input().GetTouch(0).fingerId, 3);
    rt().Step();  // 5: it moves
    EXPECT_EQ(input().GetTouch(0).phase, TouchPhase::kMoved);
    // The movement since the frame before: 14 - 10 and 13 - 10.
    EXPECT_EQ(input().GetTouch(0).deltaPosition, glm::vec2(4.0f, 3.0f));
    rt().Step();  // 6: it rests
    EXPECT_EQ(input().GetTouch(0).phase, TouchPhase::kStationary);
    EXPECT_TRUE(input().GetMouseButton(0));

    // The finger is still down, so switching this off takes away the mouse button but leaves the
    // touch itself in the list.
    input().simulateMouseWithTouches = false;
    rt().Step();
    EXPECT_FALSE(input().GetMouseButton(0));
    EXPECT_EQ(input().touchCount(), 1);
}

TEST_F(InputTest, DeviceReadingsCompassAndTypedText) {
    script_->SetJoystickNames({"Pad One", "Pad Two"});
    script_->SetAcceleration({0.0f, -1.0f, 0.0f});
    script_->SetGyroPresent(false);
    script_->SetCompass(90.0f, 92.0f, 5.0f);
    script_->TypeText("ab");
    rt().Step();
    EXPECT_EQ(input().GetJoystickNames(), (std::vector<std::string>{"Pad One", "Pad Two"}));
    EXPECT_EQ(input().acceleration(), glm::vec3(0.0f, -1.0f, 0.0f));
    EXPECT_FALSE(input().gyroPresent());
    EXPECT_EQ(input().inputString(), "ab");
    // Headings need the compass on.
    EXPECT_FALSE(input().compass().enabled);
    // The script has already supplied 90, but the reading stays at 0 while the compass is off.
    EXPECT_EQ(input().compass().magneticHeading, 0.0f);
    input().SetCompassEnabled(true);
    // Enabling takes a step before headings appear, because they are filled in when a frame is
    // sampled. Disabling, further down, clears them at once without a step.
    rt().Step();
    EXPECT_EQ(input().compass().magneticHeading, 90.0f);
    EXPECT_EQ(input().compass().trueHeading, 92.0f);
    EXPECT_EQ(input().inputString(), "");  // typed text lasts one frame
    input().SetCompassEnabled(false);
    EXPECT_EQ(input().compass().magneticHeading, 0.0f);
}

TEST_F(InputTest, UnknownNamesWarnOnceAndReadIdle) {
    script_->SetKey("joystick button 1", true);
    rt().Step();
    // The same bad names are read three times, so the counts of 1 below show that a warning is
    // given once per name and not once per call.
    for (int i = 0; i < 3; ++i) {
        // Valid axes run from Axis1 to Axis20, so Axis0 and Axis21 are the nearest names on either
        // side. An unknown axis reads 0 and an unknown key or button reads false.
        EXPECT_EQ(input().GetAxis("Axis0"), 0.0f);
        EXPECT_EQ(input().GetAxisRaw("Axis21"), 0.0f);
        EXPECT_FALSE(input().GetKey("joystik button 1"));
        EXPECT_FALSE(input().GetButtonDown("Fire9"));
        // An index past the end gives a touch with finger id -1 in place of an error.
        EXPECT_EQ(input().GetTouch(4).fingerId, -1);
    }
    EXPECT_EQ(log_->Count("'Axis0' is not set up"), 1u);
    EXPECT_EQ(log_->Count("'Axis21' is not set up"), 1u);
    EXPECT_EQ(log_->Count("'joystik button 1' is unknown"), 1u);
    EXPECT_EQ(log_->Count("'Fire9' is not set up"), 1u);
    EXPECT_EQ(log_->Count("GetTouch(4) is out of range"), 1u);
    // The correctly spelled key still reads as held, so the warnings do not disturb known names.
    EXPECT_TRUE(input().GetKey("joystick button 1"));
}

TEST_F(InputTest, ScriptFileDrivesFrames) {
    // Two entries share frame 3 and both have to apply: one releases the key and taps, the other
    // works the mouse. Fields an entry leaves out keep their earlier values, as the axes of frame
    // 2 do.
    WriteAsset("input/ride.json", R"({"frames": [
        {"frame": 2, "axes": {"Axis3": 0.7, "Axis4": -0.2}, "keys": {"joystick button 2": true}},
        {"frame": 3, "keys": {"joystick button 2": false}, "tap": [640, 360]},
        {"frame": 3, "mouse": {"position": [5, 6], "buttons": {"1": true}}},
        {"frame": 4, "touches": [{"id": 1, "position": [1, 2]}, {"id": 2, "position": [3, 4]}],
         "compass": {"magneticHeading": 45}, "acceleration": [0, 0, -1], "gyroPresent": false,
         "joysticks": ["Stick"], "text": "hi"}]})");
    auto script = ScriptedInput::LoadFile(AssetsDir() + "/input/ride.json", rt().GetLog());
    // Loading gives a null pointer on failure, so this has to hold before the script becomes the
    // source.
    ASSERT_TRUE(script);
    input().SetSource(script);
    input().SetCompassEnabled(true);
    rt().Step();
    // This is frame 1, before the first entry is due.
    EXPECT_EQ(input().GetAxis("Axis3"), 0.0f);
    rt().Step();
    EXPECT_FLOAT_EQ(input().GetAxis("Axis3"), 0.7f);
    EXPECT_FLOAT_EQ(input().GetAxis("Axis4"), -0.2f);
    EXPECT_TRUE(input().GetKeyDown("joystick button 2"));
    rt().Step();
    EXPECT_TRUE(input().GetKeyUp("joystick button 2"));
    EXPECT_TRUE(input().GetMouseButtonDown(0));  // the tap
    // Button 1 comes from the script's own mouse entry, while button 0 comes from the tap's
    // finger; the two sources combine in one frame.
    EXPECT_TRUE(input().GetMouseButtonDown(1));
    rt().Step();
    ASSERT_EQ(input().touchCount(), 3);  // two new fingers and the tap's, ended
    // Fingers that are down come first in the list and the ended one last.
    EXPECT_EQ(input().GetTouch(0).fingerId, 1);
    EXPECT_EQ(input().GetTouch(2).phase, TouchPhase::kEnded);
    EXPECT_EQ(input().compass().magneticHeading, 45.0f);
    // The script gives only a magnetic heading, so the true heading takes the same value.
    EXPECT_EQ(input().compass().trueHeading, 45.0f);
    EXPECT_EQ(input().acceleration(), glm::vec3(0.0f, 0.0f, -1.0f));
    EXPECT_FALSE(input().gyroPresent());
    EXPECT_EQ(input().GetJoystickNames(), std::vector<std::string>{"Stick"});
    EXPECT_EQ(input().inputString(), "hi");
    EXPECT_EQ(log_->Count(engine::LogLevel::Error), 0u);
}

TEST_F(InputTest, BadScriptsLogOneClearLineAndAddNothing) {
    // Most cases break one rule each. The one with entry 1 at fault also has a good entry 0 that
    // presses "a", which gives the emptiness check below something to catch.
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"{not json", "not valid JSON"},
        {R"({"steps": []})", "needs an object with a \"frames\" list"},
        {R"({"frames": [{"axes": {"Axis1": 1}}]})", "entry 0: \"frame\" needs a whole number"},
        {R"({"frames": [{"frame": 0}]})", "entry 0: \"frame\" needs a whole number"},
        {R"({"frames": [{"frame": 2, "keys": {"a": true}}, {"frame": 3, "axes": {"Axis21": 1}}]})",
         "entry 1 (frame 3): axis \"Axis21\" is not one of Axis1..Axis20"},
        {R"({"frames": [{"frame": 2, "axes": {"Axis1": 2.5}}]})",
         "axis \"Axis1\" needs a number in [-1, 1]"},
        {R"({"frames": [{"frame": 2, "keys": {"joystick button 20": true}}]})",
         "unknown key \"joystick button 20\""},
        {R"({"frames": [{"frame": 2, "keys": {"a": 1}}]})", "key \"a\" needs true or false"},
        {R"({"frames": [{"frame": 2, "touch": []}]})", "unknown field \"touch\""},
        {R"({"frames": [{"frame": 2, "touches": [{"id": 1}]}]})",
         "a touch needs \"position\": [x, y]"},
        {R"({"frames": [{"frame": 2, "mouse": {"buttons": {"4": true}}}]})",
         "mouse button \"4\" is not 0, 1 or 2"},
        {R"({"frames": [{"frame": 2, "tap": [1]}]})", "\"tap\" needs [x, y]"},
    };
    for (const auto& c : cases) {
        log_->Clear();
        ScriptedInput script;
        EXPECT_FALSE(script.LoadJson(c.text, rt().GetLog(), "bad.json")) << c.text;
        // Loading stops at the first fault, so a bad script costs one log line.
        ASSERT_EQ(log_->Lines().size(), 1u) << c.text;
        const std::string& line = log_->Lines()[0].text;
        EXPECT_NE(line.find("Input script 'bad.json'"), std::string::npos) << line;
        EXPECT_NE(line.find(c.expected), std::string::npos) << line;
        // Nothing of a rejected script is applied, not even its good entries.
        engine::InputFrame out;
        // Frame 10 lies after all the frames named in the cases, so an entry that had been kept
        // would be due by now and would show in the keys.
        script.Sample({10, 1280, 720, false}, out);
        EXPECT_TRUE(out.keys.empty()) << c.text;
    }

    log_->Clear();
    // A file that cannot be read gives null and a log line of its own, separate from the parsing
    // faults above.
    EXPECT_EQ(ScriptedInput::LoadFile(AssetsDir() + "/input/missing.json", rt().GetLog()), nullptr);
    EXPECT_EQ(log_->Count("missing.json': cannot be read"), 1u);
}

}  // namespace
