/*
 * Checks how raw stick axes and keys become logical controls through a mapping, and how that
 * mapping is captured, saved and loaded. Values put on the fixture's input are read after a frame
 * has run, so RunFrames stands between setting and checking. The live mapping is one shared state,
 * which tests change directly through Map(). Captures change the same state and store it as a
 * semicolon-separated string, under a settings key that ends in the first joystick's name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "VrFixture.h"
#include "engine/core/SettingsStore.h"
#include "vr/ZelkorInput.h"

namespace {

using vr::ZelkorInput;
using Axis = ZelkorInput::Axis;
using Button = ZelkorInput::Button;
using Zlk = ZelkorInput::ZlkJoystick;

// Default buttons and axes: the first 40 numbers of the stored form.
std::string ButtonsAndAxes() {
    std::string s;
    for (int i = 0; i < 20; ++i) s += std::to_string(i) + ";";
    // Axis numbers start at 1 while slots start at 0, so slot 3 holds 4 and reads "Axis4".
    for (int i = 1; i <= 20; ++i) s += std::to_string(i) + ";";
    return s;
}

// Adds the 20 multipliers, which makes 60 numbers in all. Slot 1 alone defaults to -1, so that a
// negative forward push reads as positive.
std::string Defaults() {
    std::string s = ButtonsAndAxes() + "1;-1;";
    for (int i = 0; i < 18; ++i) s += "1;";
    return s;
}

class JoystickInputTest : public VrFixture {
  protected:
    engine::Input& In() { return rt().Get<engine::Input>(); }
    ZelkorInput::Fields& Map() { return ZelkorInput::State(); }
    engine::SettingsStore& Store() { return rt().Settings(); }
};

TEST_F(JoystickInputTest, DefaultMappingAddsTheKeyboardAxesToTheFirstTwo) {
    input->SetAxis("Axis1", 0.3f);
    input->SetAxis("Axis2", 0.6f);
    input->SetAxis("Axis4", 0.8f);
    rt().RunFrames(1);
    EXPECT_FLOAT_EQ(ZelkorInput::GetJoystickAxis(Axis::Horizontal1),
                    0.3f + In().GetAxis("Horizontal"));
    // The multiplier of -1 turns 0.6 into -0.6; the keyboard value is added afterwards, unflipped.
    EXPECT_FLOAT_EQ(ZelkorInput::GetJoystickAxis(Axis::Vertical1),
                    -0.6f + In().GetAxis("Vertical"));
    EXPECT_FLOAT_EQ(ZelkorInput::GetJoystickAxis(Axis::Horizontal2), 0.8f);
    EXPECT_FLOAT_EQ(ZelkorInput::GetJoystickAxis(Axis::Scroll), 0.0f);
    EXPECT_TRUE(ZelkorInput::GetJoystickAnyAxis());
    EXPECT_EQ(ZelkorInput::FormatPrefs(ZelkorInput::Fields{}), Defaults());
}

TEST_F(JoystickInputTest, ATapReadsAsAAndRightControlOnly) {
    input->Tap(2, {100, 100});
    rt().RunFrames(1);
    // The frame right after Tap still shows nothing; the press appears in the one after it.
    for (int b = 0; b < 20; ++b) EXPECT_FALSE(ZelkorInput::GetJoystickButton(Button(b)));
    EXPECT_FALSE(ZelkorInput::GetJoystickAnyButtonDown());
    struct Frame {
        bool held, down, up;
    } frames[] = {{true, true, false}, {false, false, true}, {false, false, false}};
    for (const Frame& f : frames) {
        rt().RunFrames(1);
        for (int b = 0; b < 20; ++b) {
            const bool mouse = b == int(Button::A) || b == int(Button::RightControl);
            EXPECT_EQ(ZelkorInput::GetJoystickButton(Button(b)), mouse && f.held) << b;
            EXPECT_EQ(ZelkorInput::GetJoystickButtonDown(Button(b)), mouse && f.down) << b;
            EXPECT_EQ(ZelkorInput::GetJoystickButtonUp(Button(b)), mouse && f.up) << b;
        }
        EXPECT_EQ(ZelkorInput::GetJoystickAnyButtonDown(), f.down);
    }
}

TEST_F(JoystickInputTest, MappedButtonsReadTheirKeys) {
    // Start keeps its default key 7, so X now shares that key: one key may serve several buttons.
    Map().joystickButtons[int(Button::X)] = 7;
    input->SetKey("joystick button 7", true);
    rt().RunFrames(1);
    EXPECT_TRUE(ZelkorInput::GetJoystickButton(Button::X));
    EXPECT_TRUE(ZelkorInput::GetJoystickButtonDown(Button::X));
    EXPECT_TRUE(ZelkorInput::GetJoystickButton(Button::Start)) << "Start reads button 7 too";
    EXPECT_FALSE(ZelkorInput::GetJoystickButton(Button::Y));
}

TEST_F(JoystickInputTest, AxisCaptureTakesTheLowestDeflectedAxis) {
    rt().RunFrames(1);
    EXPECT_EQ(ZelkorInput::ScanAndSetupAxis(Axis::Scroll), -1);
    EXPECT_FALSE(Store().HasKey("ZLK_joystickPrefs_")) << "nothing moved, nothing saved";
    input->SetAxis("Axis7", 0.9f);
    input->SetAxis("Axis3", -0.7f);
    input->SetAxis("Axis2", 0.5f);  // not beyond 0.5
    rt().RunFrames(1);
    // A plain axis capture resets the multiplier to 1. Starting from -1 proves it, as otherwise
    // -0.7 would read back as 0.7.
    Map().joystickAxisDir[int(Axis::Scroll)] = -1.0f;
    // Deflection is judged by size, so -0.7 counts, and Axis3 wins over Axis7. The result counts
    // from 0 and the stored axis number from 1: 2 is returned, 3 is kept.
    EXPECT_EQ(ZelkorInput::ScanAndSetupAxis(Axis::Scroll), 2);
    EXPECT_EQ(Map().joystickAxis[int(Axis::Scroll)], 3);
    EXPECT_EQ(Map().joystickAxisDir[int(Axis::Scroll)], 1.0f);
    EXPECT_FLOAT_EQ(ZelkorInput::GetJoystickAxis(Axis::Scroll), -0.7f);
    EXPECT_EQ(Store().GetString("ZLK_joystickPrefs_"), ZelkorInput::FormatPrefs(Map()));
}

TEST_F(JoystickInputTest, ButtonCaptureTakesTheLowestHeldKey) {
    rt().RunFrames(1);
    EXPECT_EQ(ZelkorInput::ScanAndSetupButton(Button::B), -1);
    input->SetKey("joystick button 12", true);
    input->SetKey("joystick button 4", true);
    rt().RunFrames(1);
    // Key numbers start at 0, so the returned and stored values agree, unlike for axes. Key 4 wins
    // although 12 was set first.
    EXPECT_EQ(ZelkorInput::ScanAndSetupButton(Button::B), 4);
    EXPECT_EQ(Map().joystickButtons[int(Button::B)], 4);
    EXPECT_TRUE(Store().HasKey("ZLK_joystickPrefs_"));
}

// The stick pushed forward reads negative on "Axis2"; the default multiplier of Vertical1 is
// -1. After a forward capture, pushing forward must read forward (positive), whatever
// multiplier the scanned axis carried before.
TEST_F(JoystickInputTest, DirectionCaptureMakesTheChosenDirectionPositive) {
    // The capture sets the sign from the push and the wanted direction, whatever oldDir was.
    // Forward at -0.9 needs -1, as -0.9 * -1 = 0.9; back at 0.9 also needs -1, giving -0.9. For
    // Axis5 at 0.8, forward needs 1 and back needs -1, both the opposite of oldDir.
    struct Case {
        Axis target;
        bool forward;
        const char* axis;
        float push;
        int found;
        float oldDir;
    } cases[] = {
        {Axis::Vertical1, true, "Axis2", -0.9f, 1, -1.0f},   // the default multiplier
        {Axis::Vertical1, false, "Axis2", 0.9f, 1, -1.0f},   // pulled back
        {Axis::Horizontal2, true, "Axis5", 0.8f, 4, -1.0f},  // into another logical axis
        {Axis::Horizontal2, false, "Axis5", 0.8f, 4, 1.0f},
    };
    for (const Case& c : cases) {
        // Axis2 is left deflected by the first two cases and must be at rest again before Axis5
        // can be found, since the lower axis wins.
        Restart();
        Map().joystickAxisDir[int(c.target)] = c.oldDir;
        input->SetAxis(c.axis, c.push);
        rt().RunFrames(1);
        EXPECT_EQ(ZelkorInput::ScanAndSetupAxisDir(c.target, c.forward), c.found) << c.axis;
        const float reading = ZelkorInput::GetJoystickAxis(c.target);
        EXPECT_GT(c.forward ? reading : -reading, 0.5f) << c.axis << " " << c.push;
        EXPECT_EQ(std::fabs(Map().joystickAxisDir[int(c.target)]), 1.0f);
        EXPECT_EQ(Map().joystickAxis[int(c.target)], c.found + 1);
        EXPECT_EQ(Store().GetString("ZLK_joystickPrefs_"), ZelkorInput::FormatPrefs(Map()));
    }
    rt().RunFrames(1);
    input->SetAxis("Axis5", 0.0f);
    rt().RunFrames(1);
    EXPECT_EQ(ZelkorInput::ScanAndSetupAxisDir(Axis::Horizontal2, true), -1);
}

TEST_F(JoystickInputTest, SavedDirectionsAreWholeNumbersSoMinusHalfReadsZero) {
    input->SetJoystickNames({"Pad X"});
    input->SetAxis("Axis4", 0.9f);
    rt().RunFrames(1);
    // Saving cuts the fraction off toward zero: -0.5 is written as 0 and 2.7 as 2, not 3.
    Map().joystickAxisDir[3] = -0.5f;
    Map().joystickAxisDir[5] = 2.7f;
    ZelkorInput::SaveJoystickPrefs();
    const std::string stored = Store().GetString("ZLK_joystickPrefs_Pad X");
    std::string expected = ButtonsAndAxes() + "1;-1;1;0;1;2;";
    for (int i = 0; i < 14; ++i) expected += "1;";
    EXPECT_EQ(stored, expected);
    // Back to defaults, so the values checked below can have come from the store alone.
    Map() = ZelkorInput::Fields{};
    EXPECT_TRUE(ZelkorInput::LoadJoystickPrefs());
    EXPECT_EQ(Map().joystickAxisDir[3], 0.0f);
    EXPECT_EQ(Map().joystickAxisDir[5], 2.0f);
    EXPECT_EQ(ZelkorInput::GetJoystickAxis(Axis::Horizontal2), 0.0f);
}

TEST_F(JoystickInputTest, MappingIsKeptPerJoystickNameAndEmptyWithoutOne) {
    rt().RunFrames(1);
    EXPECT_EQ(ZelkorInput::currentJoystickName(), "");
    EXPECT_FALSE(ZelkorInput::LoadJoystickPrefs());
    Map().joystickButtons[0] = 9;
    ZelkorInput::SaveJoystickPrefs();
    // Without a joystick the name is empty and the key is the bare prefix.
    EXPECT_TRUE(Store().HasKey("ZLK_joystickPrefs_"));

    input->SetJoystickNames({"Gamepad One", "Other"});
    rt().RunFrames(1);
    EXPECT_EQ(ZelkorInput::currentJoystickName(), "Gamepad One");
    EXPECT_FALSE(ZelkorInput::LoadJoystickPrefs()) << "nothing stored for this pad";
    EXPECT_EQ(Map().joystickButtons[0], 9) << "the mapping stays";
    Store().SetString("ZLK_joystickPrefs_Gamepad One", "5;");
    EXPECT_TRUE(ZelkorInput::LoadJoystickPrefs());
    EXPECT_EQ(Map().joystickButtons[0], 5);
}

TEST_F(JoystickInputTest, StoredStringsLoadWhatTheyCanAndNeverThrow) {
    std::string forty;
    for (int i = 0; i < 40; ++i) forty += "1;";
    std::string parts25;
    for (int i = 0; i < 25; ++i) parts25 += std::to_string(i + 40) + ";";
    // Numbers fill buttons, then axes, then multipliers, and reading ends at the first part it
    // can't take: "3;x;5;" sets one button and never reaches the 5. Spaces around a number and a
    // missing final separator are accepted. A button must be a whole number within range, so 1.5
    // is refused, while a multiplier may be 0.5 but not nan or inf. Numbers after the sixtieth are
    // dropped.
    struct Case {
        std::string stored;
        int buttonsRead, axesRead, dirsRead;
    } cases[] = {
        {parts25, 20, 5, 0},
        {Defaults() + "77;88;", 20, 20, 20},
        {"3;x;5;", 1, 0, 0},
        {"", 0, 0, 0},
        {";;;", 0, 0, 0},
        {"1;2;3", 3, 0, 0},  // no final separator
        {" 7 ;8;", 2, 0, 0},
        {"99999999999;", 0, 0, 0},
        {"1.5;", 0, 0, 0},
        {forty + "-1;0.5;nan;1;", 20, 20, 2},
        {forty + "1;inf;", 20, 20, 1},
    };
    for (const Case& c : cases) {
        Restart();
        Store().SetString("ZLK_joystickPrefs_", c.stored);
        // No case contains -7, so a slot that still holds it was not written.
        Map().joystickButtons.fill(-7);
        Map().joystickAxis.fill(-7);
        Map().joystickAxisDir.fill(-7.0f);
        // True says that a string was stored, even an empty one, not that a number was read.
        EXPECT_TRUE(ZelkorInput::LoadJoystickPrefs()) << c.stored;
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(Map().joystickButtons[i] != -7, i < c.buttonsRead) << c.stored << " b" << i;
            EXPECT_EQ(Map().joystickAxis[i] != -7, i < c.axesRead) << c.stored << " a" << i;
            EXPECT_EQ(Map().joystickAxisDir[i] != -7.0f, i < c.dirsRead) << c.stored << " d" << i;
        }
    }
    Restart();
    Store().SetString("ZLK_joystickPrefs_", parts25);
    ZelkorInput::LoadJoystickPrefs();
    // Number i is i + 40, so button 19 gets 59 and axis 4, the 25th number, gets 64.
    EXPECT_EQ(Map().joystickButtons[19], 59);
    EXPECT_EQ(Map().joystickAxis[4], 64);
    EXPECT_EQ(Map().joystickAxis[5], 6) << "the rest keep their values";
    EXPECT_EQ(Map().joystickAxisDir[1], -1.0f);
    // A mapped axis or button that does not exist reads as idle.
    rt().RunFrames(1);
    EXPECT_EQ(ZelkorInput::GetJoystickAxis(Axis::Horizontal3), 0.0f);
    EXPECT_FALSE(ZelkorInput::GetJoystickButton(Button::Back));
}

TEST_F(JoystickInputTest, MakersControllerUsesItsFixedKeys) {
    input->SetAxis("Axis1", 0.4f);
    input->SetAxis("Axis2", -0.6f);
    input->SetKey("joystick button 3", true);
    rt().RunFrames(1);
    EXPECT_FLOAT_EQ(ZelkorInput::ZlkAxis(Zlk::Vertical), -0.4f);
    EXPECT_FLOAT_EQ(ZelkorInput::ZlkAxis(Zlk::Horizontal), 0.6f);
    // Holding key 3 makes both ButRight and ButDown report held. An unlisted value such as 42 has
    // to read as idle.
    struct Case {
        Zlk j;
        bool held;
    } cases[] = {{Zlk::Vertical, false}, {Zlk::Horizontal, false}, {Zlk::ButLeft, false},
                 {Zlk::ButRight, true},  {Zlk::ButUp, false},      {Zlk::ButDown, true},
                 {Zlk::ButPower, false}, {Zlk(42), false}};
    for (const Case& c : cases) {
        EXPECT_EQ(ZelkorInput::ZlkButton(c.j), c.held) << int(c.j);
        // Down equals held because this is the first frame with the key pressed.
        EXPECT_EQ(ZelkorInput::ZlkButtonDown(c.j), c.held) << int(c.j);
        // Asked for a button, ZlkAxis gives 1 or 0; the two stick directions are left out because
        // they return their deflection.
        if (c.j != Zlk::Vertical && c.j != Zlk::Horizontal) {
            EXPECT_EQ(ZelkorInput::ZlkAxis(c.j), c.held ? 1.0f : 0.0f) << int(c.j);
        }
    }
    input->SetKey("joystick button 10", true);
    input->SetKey("joystick button 3", false);
    rt().RunFrames(1);
    EXPECT_TRUE(ZelkorInput::ZlkButtonDown(Zlk::ButPower));
    EXPECT_TRUE(ZelkorInput::ZlkButtonUp(Zlk::ButDown));
}

}  // namespace
