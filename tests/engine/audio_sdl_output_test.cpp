/*
 * Checks opening, refusal and closing of the SDL output without sound hardware. Each test picks
 * the driver through SDL_AUDIODRIVER, which has to be set before Open, and unsets it at the end
 * because the variable belongs to the whole process.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/SdlAudioOutput.h"

namespace engine {
namespace {

TEST(SdlAudioOutput, MissingDriverIsAnErrorValue) {
    ::setenv("SDL_AUDIODRIVER", "no_such_audio_driver", 1);
    AudioMixer mixer;
    SdlAudioOutput output;
    const Status status = output.Open(mixer);
    EXPECT_FALSE(status);
    EXPECT_FALSE(status.Error().empty());
    EXPECT_FALSE(output.IsOpen());
    // Closing an output that did not open counts as success.
    EXPECT_TRUE(output.Close());
    ::unsetenv("SDL_AUDIODRIVER");
}

TEST(SdlAudioOutput, DummyDriverOpens) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioMixer mixer;
    auto output = std::make_unique<SdlAudioOutput>();
    SdlAudioOutput* device = output.get();
    const Status status = output->Open(mixer);
    ASSERT_TRUE(status) << status.Error();
    EXPECT_TRUE(device->IsOpen());
    EXPECT_EQ(device->DriverName(), "dummy");
    EXPECT_TRUE(device->PullsFromMixer());
    EXPECT_FALSE(output->Open(mixer));  // one device per output
    mixer.SetOutput(std::move(output));
    // The device sets the pace; Advance only keeps the count.
    mixer.Advance(0.5);
    // Half a second at 48 kHz is 24000 frames.
    EXPECT_EQ(mixer.FramesAdvanced(), 24000u);
    EXPECT_TRUE(mixer.CloseOutput());
    EXPECT_EQ(mixer.Output(), nullptr);
    ::unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace engine
