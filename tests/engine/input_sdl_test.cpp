/*
 * Passes hand-made and virtual-device SDL events to the SDL input source and checks what Input
 * makes of them. Events collect in the source through HandleEvent, and the next engine step turns
 * them into one frame of input, so a test sends events first, then steps, then reads. The cases
 * cover edges inside one frame, conversion of positions, key names, motion samples and a game
 * controller that is attached and removed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/SdlInputSource.h"
#include "tests/engine/EngineFixture.h"

using engine::Input;
using engine::SdlInputSource;

namespace {

// Events are made by hand: SDL needs no video or devices for these.
class SdlInputTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        sdl_ = std::make_shared<SdlInputSource>();
        input().SetSource(sdl_);
    }
    Input& input() { return rt().Get<Input>(); }
    void Key(Uint32 type, SDL_Keycode key) {
        // The event starts zeroed, so fields the test leaves out have a defined value.
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        sdl_->HandleEvent(e);
    }
    void Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        sdl_->HandleEvent(e);
    }
    void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        // One fixed touch device, so fingers in these tests differ by finger id alone.
        e.tfinger.touchId = 1;
        // SDL gives finger positions as fractions of the window from its top left, unlike the
        // pixels of a mouse event.
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        sdl_->HandleEvent(e);
    }
    std::shared_ptr<SdlInputSource> sdl_;
};

TEST_F(SdlInputTest, PressAndReleaseBetweenFramesStillShowsForOneFrame) {
    Key(SDL_KEYDOWN, SDLK_ESCAPE);
    Key(SDL_KEYUP, SDLK_ESCAPE);
    Mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
    Mouse(SDL_MOUSEBUTTONUP, 10, 20);
    rt().Step();
    // Press and release arrived before the same step, so the release is kept back: frame 1 shows
    // down, frame 2 shows up and frame 3 is idle. Applying both at once would lose the press.
    EXPECT_TRUE(input().GetKeyDown("escape"));
    EXPECT_TRUE(input().GetButtonDown("Cancel"));
    EXPECT_TRUE(input().GetMouseButtonDown(0));
    rt().Step();
    EXPECT_TRUE(input().GetKeyUp("escape"));
    EXPECT_TRUE(input().GetMouseButtonUp(0));
    rt().Step();
    EXPECT_FALSE(input().GetKey("escape"));

    // A key held across frames is released at once.
    Key(SDL_KEYDOWN, SDLK_SPACE);
    rt().Step();
    Key(SDL_KEYUP, SDLK_SPACE);
    rt().Step();
    EXPECT_TRUE(input().GetKeyUp("space"));
}

TEST_F(SdlInputTest, PositionsAreScreenPixelsFromTheBottomLeft) {
    // The fixture's screen is 1280 x 720.
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 20);
    Finger(SDL_FINGERDOWN, 77, 0.25f, 0.25f);
    rt().Step();
    ASSERT_EQ(input().touchCount(), 1);
    // The fraction 0.25 gives x = 0.25 x 1280 = 320. The y axis is flipped, so y = (1 - 0.25) x
    // 720 = 540.
    EXPECT_EQ(input().GetTouch(0).position, glm::vec2(320.0f, 540.0f));
    // SDL's id 77 is replaced by a small number of the engine's own, starting at 0.
    EXPECT_EQ(input().GetTouch(0).fingerId, 0);
    EXPECT_TRUE(input().GetMouseButton(0));
    Finger(SDL_FINGERUP, 77, 0.25f, 0.25f);
    Mouse(SDL_MOUSEBUTTONUP, 100, 20);
    rt().Step();
    EXPECT_EQ(input().GetTouch(0).phase, engine::TouchPhase::kEnded);
    rt().Step();
    EXPECT_EQ(input().touchCount(), 0);
    // The finger is gone, so the position is that of the real mouse again, flipped the same way:
    // 720 - 20 = 700.
    EXPECT_EQ(input().mousePosition(), glm::vec2(100.0f, 700.0f));
}

TEST_F(SdlInputTest, TextAndKeyNames) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The text field is a fixed array inside the event, so the string is copied with its size as
    // the limit.
    SDL_strlcpy(e.text.text, "é", sizeof(e.text.text));
    sdl_->HandleEvent(e);
    Key(SDL_KEYDOWN, SDLK_BACKSPACE);
    rt().Step();
    // Backspace comes as a key event and not as text, yet it has to appear in the typed string,
    // after the letter that came before it.
    EXPECT_EQ(input().inputString(), "é\b");

    struct Case {
        SDL_Keycode key;
        const char* name;
    } cases[] = {{SDLK_q, "q"},
                 {SDLK_7, "7"},
                 {SDLK_RETURN, "return"},
                 {SDLK_KP_ENTER, "enter"},
                 {SDLK_LCTRL, "left ctrl"},
                 {SDLK_UP, "up"},
                 {SDLK_AC_BACK, "escape"},
                 {SDLK_F12, "f12"},
                 {SDLK_KP_3, "[3]"}};
    for (const auto& c : cases) {
        // The two checks belong together: a name the source produces but Input does not know could
        // not be asked for through GetKey.
        EXPECT_EQ(SdlInputSource::KeyName(c.key), c.name);
        EXPECT_TRUE(Input::IsKnownKey(c.name)) << c.name;
    }
    // A key without an engine name gives an empty string.
    EXPECT_EQ(SdlInputSource::KeyName(SDLK_VOLUMEUP), "");
}

// A game controller as SDL reports it (a virtual one, so no device is needed): its buttons and
// sticks reach the engine under the names the joystick layer maps, and its name is listed.
// A controller's motion samples go to whoever asked for them; other sensors do not.
TEST_F(SdlInputTest, ControllerMotionSamplesReachTheirListener) {
    std::vector<std::tuple<bool, uint64_t, float>> got;
    sdl_->controllerMotion = [&](bool gyro, uint64_t us, const float* v) {
        // Keeps the second of the sample's values, enough to tell the samples apart.
        got.emplace_back(gyro, us, v[1]);
    };
    SDL_Event e{};
    e.type = SDL_CONTROLLERSENSORUPDATE;
    e.csensor.sensor = SDL_SENSOR_GYRO;
    e.csensor.timestamp_us = 1500000;
    e.csensor.data[1] = -0.5f;
    sdl_->HandleEvent(e);
    e.csensor.sensor = SDL_SENSOR_ACCEL;
    e.csensor.timestamp_us = 0;  // older SDL: only the millisecond stamp
    e.csensor.timestamp = 1502;
    e.csensor.data[1] = 9.8f;
    sdl_->HandleEvent(e);
    e.csensor.sensor = SDL_SENSOR_GYRO_L;
    sdl_->HandleEvent(e);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], std::make_tuple(true, uint64_t(1500000), -0.5f));
    // With a zero microsecond stamp the millisecond one is used: 1502 x 1000 = 1502000. The third
    // event, from a different gyro sensor type, added nothing.
    EXPECT_EQ(got[1], std::make_tuple(false, uint64_t(1502000), 9.8f));
}

TEST_F(SdlInputTest, AGameControllerReadsAsJoystickButtonsAndAxes) {
    // Paired with the quit call at the end of the test; virtual joysticks need the subsystem
    // running.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    const int index = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    const engine::Status opened = sdl_->OpenDevices();
    ASSERT_TRUE(opened) << opened.Error();
    // The test's own handle on the pad, needed for setting its virtual buttons and axes. It is
    // separate from the one the source opens and is closed before the pad is detached.
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    auto pump = [this] {
        // The order matters: the update turns the pad's new state into queued events, the loop
        // empties the queue into the source, and the frame then samples it. Running the frame
        // first would show changes one pump late.
        SDL_GameControllerUpdate();
        for (SDL_Event e; SDL_PollEvent(&e);) sdl_->HandleEvent(e);
        rt().RunFrames(1);
    };
    pump();
    // One name is expected after both opening the devices and draining the queue, so a pad noticed
    // in both ways must be listed once.
    ASSERT_EQ(input().GetJoystickNames().size(), 1u);

    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, 1);
    // The two ends of SDL's signed 16-bit range become about 1 and -1. The sign is kept, so a
    // stick pushed up stays negative on Axis2.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    pump();
    EXPECT_TRUE(input().GetKey("joystick button 0"));
    EXPECT_TRUE(input().GetKey("joystick 1 button 0"));
    // START is 6 in SDL's own numbering but button 7 here, so the source maps buttons by name and
    // does not pass SDL's numbers through.
    EXPECT_TRUE(input().GetKey("joystick button 7"));
    EXPECT_FALSE(input().GetKey("joystick button 1"));
    EXPECT_TRUE(input().GetButton("Fire1")) << "the gaze module's submit button";
    EXPECT_NEAR(input().GetAxisRaw("Axis1"), 1.0f, 0.01f);
    EXPECT_NEAR(input().GetAxisRaw("Axis2"), -1.0f, 0.01f);

    // START stays pressed from here on, which gives the removal check at the end a held key to
    // clear.
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
    pump();
    EXPECT_TRUE(input().GetKeyUp("joystick button 0"));
    EXPECT_FALSE(input().GetKey("joystick button 0"));

    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
    pump();
    EXPECT_TRUE(input().GetJoystickNames().empty());
    EXPECT_FALSE(input().GetKey("joystick button 7")) << "a removed controller holds nothing";
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
}

}  // namespace
