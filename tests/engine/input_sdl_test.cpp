#include <gtest/gtest.h>

#include <memory>

#include "CoreFixture.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInputSource.h"

using engine::Input;
using engine::SdlInputSource;

namespace {

// Events are made by hand: SDL needs no video or devices for these.
class SdlInputTest : public CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        sdl_ = std::make_shared<SdlInputSource>();
        input().SetSource(sdl_);
    }
    Input& input() { return rt().Service<Input>(); }
    void Key(Uint32 type, SDL_Keycode key) {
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
        e.tfinger.touchId = 1;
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
    EXPECT_EQ(input().GetTouch(0).position, glm::vec2(320.0f, 540.0f));
    EXPECT_EQ(input().GetTouch(0).fingerId, 0);
    EXPECT_TRUE(input().GetMouseButton(0));
    Finger(SDL_FINGERUP, 77, 0.25f, 0.25f);
    Mouse(SDL_MOUSEBUTTONUP, 100, 20);
    rt().Step();
    EXPECT_EQ(input().GetTouch(0).phase, engine::TouchPhase::kEnded);
    rt().Step();
    EXPECT_EQ(input().touchCount(), 0);
    EXPECT_EQ(input().mousePosition(), glm::vec2(100.0f, 700.0f));
}

TEST_F(SdlInputTest, TextAndKeyNames) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, "é", sizeof(e.text.text));
    sdl_->HandleEvent(e);
    Key(SDL_KEYDOWN, SDLK_BACKSPACE);
    rt().Step();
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
        EXPECT_EQ(SdlInputSource::KeyName(c.key), c.name);
        EXPECT_TRUE(Input::IsKnownKey(c.name)) << c.name;
    }
    EXPECT_EQ(SdlInputSource::KeyName(SDLK_VOLUMEUP), "");
}

}  // namespace
