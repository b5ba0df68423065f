#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Ref.h"

namespace vr {

class JoystickSetup;

// Run-wide remappable joystick input: 20 logical axes and 20 logical buttons read through a
// mapping onto the engine's raw joystick axes ("Axis1".."Axis20") and keys ("joystick button
// 0".."19"), captured by watching what the user moves and stored per joystick model.
class ZelkorInput {
  public:
    static constexpr int kCount = 20;
    static constexpr const char* kPrefsKey = "ZLK_joystickPrefs_";
    static constexpr const char* kSetupResource = "ZelkorResources/JoystickSetup";

    enum class Axis : int32_t {
        Horizontal1 = 0,
        Vertical1 = 1,
        Scroll = 2,
        Horizontal2 = 3,
        Vertical2 = 4,
        Horizontal3 = 5,
        Vertical3 = 6,
        Axis8 = 7,
        AnalogLeft = 8,
        AnalogRight = 9,
        Axis11 = 10,
        Axis12 = 11,
        Axis13 = 12,
        Axis14 = 13,
        Axis15 = 14,
        Axis16 = 15,
        Axis17 = 16,
        Axis18 = 17,
        Axis19 = 18,
        Axis20 = 19,
    };
    enum class Button : int32_t {
        A = 0,
        B = 1,
        X = 2,
        Y = 3,
        LeftControl = 4,
        RightControl = 5,
        Back = 6,
        Start = 7,
        LeftJoystick = 8,
        RightJoystick = 9,
        Button10 = 10,
        Button11 = 11,
        Button12 = 12,
        Button13 = 13,
        Button14 = 14,
        Button15 = 15,
        Button16 = 16,
        Button17 = 17,
        Button18 = 18,
        Button19 = 19,
    };
    // Axes keep their values; buttons are their value + 100 (above 99 is a button).
    enum class Control : int32_t {
        Horizontal1 = 0,
        Vertical1 = 1,
        Scroll = 2,
        Horizontal2 = 3,
        Vertical2 = 4,
        Horizontal3 = 5,
        Vertical3 = 6,
        Axis8 = 7,
        AnalogLeft = 8,
        AnalogRight = 9,
        Axis11 = 10,
        Axis12 = 11,
        Axis13 = 12,
        Axis14 = 13,
        Axis15 = 14,
        Axis16 = 15,
        Axis17 = 16,
        Axis18 = 17,
        Axis19 = 18,
        Axis20 = 19,
        A = 100,
        B = 101,
        X = 102,
        Y = 103,
        LeftControl = 104,
        RightControl = 105,
        Back = 106,
        Start = 107,
        LeftJoystick = 108,
        RightJoystick = 109,
        Button10 = 110,
        Button11 = 111,
        Button12 = 112,
        Button13 = 113,
        Button14 = 114,
        Button15 = 115,
        Button16 = 116,
        Button17 = 117,
        Button18 = 118,
        Button19 = 119,
    };
    static constexpr int32_t kFirstButtonControl = 100;
    // The maker's own handheld controller, on a fixed mapping.
    enum class ZlkJoystick : int32_t {
        Vertical = 0,
        Horizontal = 1,
        ButLeft = 2,
        ButRight = 3,
        ButUp = 4,
        ButDown = 5,
        ButPower = 6,
    };

    struct Fields {
        Fields();
        std::array<int32_t, kCount> joystickButtons;
        std::array<int32_t, kCount> joystickAxis;
        std::array<float, kCount> joystickAxisDir;
        engine::Ref<JoystickSetup> joystickSetupGO;
    };
    static Fields& State();

    static float GetJoystickAxis(Axis a);
    static bool GetJoystickButton(Button b);
    static bool GetJoystickButtonDown(Button b);
    static bool GetJoystickButtonUp(Button b);
    static bool GetJoystickAnyButtonDown();
    static bool GetJoystickAnyAxis();

    static std::string currentJoystickName();
    // False when nothing is stored for the connected joystick (the mapping stays).
    static bool LoadJoystickPrefs();
    static void SaveJoystickPrefs();
    // The 60-number form of the mapping, and reading it back (a part that is not a number
    // ends the read; what came before it stays).
    static std::string FormatPrefs(const Fields& mapping);
    static void ParsePrefs(std::string_view text, Fields& mapping);

    static int32_t ScanAndSetupAxis(Axis a);
    static int32_t ScanAndSetupAxisDir(Axis a, bool dirForward);
    static int32_t ScanAndSetupButton(Button b);

    static float ZlkAxis(ZlkJoystick j);
    static bool ZlkButton(ZlkJoystick j);
    static bool ZlkButtonDown(ZlkJoystick j);
    static bool ZlkButtonUp(ZlkJoystick j);

    // Creates the setup screen when none is live; true when it made one.
    static bool InitializeJoystickSetup();

    static std::string AxisName(int32_t n) { return "Axis" + std::to_string(n); }
    static std::string ButtonKey(int32_t n) { return "joystick button " + std::to_string(n); }
};

}  // namespace vr
