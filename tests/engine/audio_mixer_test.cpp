/*
 * Tests the audio mixer by rendering short clips into memory and comparing samples, frame counts
 * and voice states, so no sound device is needed. The first group switches the master limiter off
 * and checks the bare sum: volumes, pitch, rate conversion, sources, looping and the voice limit.
 * Tests on plain mixers then cover named parameters and the conversion of elapsed seconds into
 * frames. The last group leaves the limiter on, where output is delayed and loud mixes are turned
 * down, and finally feeds a Limiter directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/ClipGenerator.h"
#include "engine/audio/Limiter.h"
#include "engine/audio/NullAudioOutput.h"

namespace engine {
namespace {

// The default rate equals the mixer's output rate, so at pitch 1 one clip frame becomes one output
// frame and samples can be compared without interpolation.
std::shared_ptr<const AudioClip> MonoClip(std::vector<float> samples, int rate = 48000) {
    return std::make_shared<const AudioClip>("clip", rate, 1, std::move(samples));
}

// The result is interleaved stereo: frame f has its left sample at 2 * f and its right one at 2 *
// f + 1.
std::vector<float> Render(AudioMixer& mixer, std::size_t frames) {
    std::vector<float> out(frames * AudioMixer::kOutputChannels);
    mixer.Render(out.data(), frames);
    return out;
}

// Renders one frame at a time until the voice ends; gives up after `limit` frames.
std::size_t FramesUntilEnd(AudioMixer& mixer, VoiceId voice, std::size_t limit) {
    std::size_t frames = 0;
    float out[2];
    // The limit matters for voices that don't end, such as looping ones or those held at pitch 0.
    // A return value equal to the limit can mean the voice was still playing.
    while (mixer.IsPlaying(voice) && frames < limit) {
        mixer.Render(out, 1);
        ++frames;
    }
    return frames;
}

// These read the plain sum of the voices; the master limiter after it has tests of its own.
class AudioMixerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // SetFloat refuses a parameter that hasn't been exposed, so the tests below rely on this
        // call before they set master volume or pitch.
        mixer.ExposeMasterParameters();
        mixer.SetLimiterEnabled(false);
    }
    AudioMixer mixer;
};

TEST_F(AudioMixerTest, OverlappingOneShotsSumSampleExactly) {
    auto a = std::make_shared<const AudioClip>(ClipGenerator::Sine("a", 440.0, 0.05));
    auto b = std::make_shared<const AudioClip>(ClipGenerator::Noise("b", 0.03, 7));
    const std::size_t offset = 300;  // b starts while a is playing
    // The extra 100 frames run past the end of the first clip and must be silent.
    const std::size_t frames = a->Frames() + 100;

    mixer.PlayOneShot(a);
    std::vector<float> out = Render(mixer, offset);
    const VoiceId second = mixer.PlayOneShot(b);
    EXPECT_TRUE(second);
    // Rendering in two blocks also shows that a voice carries on across a block border without a
    // gap or a repeated frame.
    std::vector<float> rest = Render(mixer, frames - offset);
    out.insert(out.end(), rest.begin(), rest.end());

    for (std::size_t f = 0; f < frames; ++f) {
        const float sa = f < a->Frames() ? a->Sample(f, 0) : 0.0f;
        const float sb = f >= offset && f - offset < b->Frames() ? b->Sample(f - offset, 0) : 0.0f;
        // Exact comparison is possible because both voices play at volume 1 and pitch 1, leaving
        // one float addition per sample.
        ASSERT_EQ(out[2 * f], sa + sb) << "frame " << f;
        ASSERT_EQ(out[2 * f + 1], sa + sb) << "frame " << f;
    }
    EXPECT_EQ(mixer.VoiceCount(), 0u);
}

TEST_F(AudioMixerTest, WithoutTheLimiterTheSumIsPlain) {
    auto loud = MonoClip({0.8f, 0.8f});
    mixer.PlayOneShot(loud);
    mixer.PlayOneShot(loud);
    // 0.8 + 0.8 goes beyond full scale and must come out as 1.6, neither clamped nor wrapped.
    EXPECT_FLOAT_EQ(Render(mixer, 1)[0], 1.6f);
}

TEST_F(AudioMixerTest, VolumeScalesVoiceGroupAndMaster) {
    auto clip = MonoClip({0.5f, -0.25f, 1.0f});
    const int sfx = mixer.AddGroup("Sfx");
    ASSERT_GT(sfx, 0);
    ASSERT_TRUE(mixer.SetGroupProperty(sfx, MixerGroupProperty::Volume, 0.5f));
    ASSERT_TRUE(mixer.SetFloat(AudioMixer::kMasterVolume, 0.8f));
    mixer.PlayOneShot(clip, 0.25f, sfx);
    const std::vector<float> out = Render(mixer, 3);
    // The three volumes multiply to 0.1, so the first sample of 0.5 should come out as 0.05.
    const float gain = 0.25f * 0.5f * 0.8f;
    EXPECT_FLOAT_EQ(out[0], 0.5f * gain);
    // Index 2 is the left sample of frame 1, and index 5 the right sample of frame 2, so both
    // channels are covered.
    EXPECT_FLOAT_EQ(out[2], -0.25f * gain);
    EXPECT_FLOAT_EQ(out[5], 1.0f * gain);

    // Negative and non-finite volumes play as silence rather than inverting or poisoning.
    mixer.SetFloat(AudioMixer::kMasterVolume, 1.0f);
    mixer.PlayOneShot(clip, -1.0f);
    mixer.PlayOneShot(clip, NAN);
    for (float v : Render(mixer, 3)) {
        // NaN compares unequal to 0, so a volume that leaked into the mix would fail here.
        EXPECT_EQ(v, 0.0f);
    }
}

TEST_F(AudioMixerTest, StereoClipKeepsChannels) {
    auto clip = std::make_shared<const AudioClip>("st", 48000, 2, std::vector<float>{0.1f, -0.2f});
    mixer.PlayOneShot(clip);
    const std::vector<float> out = Render(mixer, 1);
    EXPECT_EQ(out[0], 0.1f);
    EXPECT_EQ(out[1], -0.2f);
}

TEST_F(AudioMixerTest, HalfPitchDoublesLength) {
    auto clip = std::make_shared<const AudioClip>(ClipGenerator::Sine("s", 300.0, 0.1));
    ASSERT_TRUE(mixer.SetFloat(AudioMixer::kMasterPitch, 0.5f));
    const VoiceId v = mixer.PlayOneShot(clip);
    // The limit is well above the expected double length. The tolerance of one frame below leaves
    // room for rounding at the clip's end.
    const std::size_t frames = FramesUntilEnd(mixer, v, 10 * clip->Frames());
    EXPECT_NEAR(static_cast<double>(frames), 2.0 * clip->Frames(), 1.0);
}

TEST_F(AudioMixerTest, HalfPitchInterpolatesBetweenFrames) {
    mixer.SetFloat(AudioMixer::kMasterPitch, 0.5f);
    mixer.PlayOneShot(MonoClip({0.0f, 1.0f, 0.5f}));
    const std::vector<float> out = Render(mixer, 5);
    // Output frame f reads the clip at position f / 2. Frame 1 falls halfway between 0 and 1 and
    // gives 0.5; frame 3 falls halfway between 1 and 0.5 and gives 0.75.
    const float expected[] = {0.0f, 0.5f, 1.0f, 0.75f, 0.5f};
    for (int f = 0; f < 5; ++f) {
        EXPECT_FLOAT_EQ(out[2 * f], expected[f]) << "frame " << f;
    }
}

TEST_F(AudioMixerTest, PitchChangeReachesPlayingVoices) {
    auto clip = MonoClip(std::vector<float>(1000, 0.1f));
    const VoiceId v = mixer.PlayOneShot(clip);
    Render(mixer, 500);
    // Pitch has to be applied while rendering, not fixed when the voice starts, or the remaining
    // 500 frames would still take 500.
    mixer.SetFloat(AudioMixer::kMasterPitch, 0.5f);
    // 500 frames left in the clip take 1000 output frames at half rate.
    EXPECT_NEAR(static_cast<double>(FramesUntilEnd(mixer, v, 5000)), 1000.0, 1.0);
}

TEST_F(AudioMixerTest, ZeroOrNegativePitchHoldsSilently) {
    auto clip = MonoClip(std::vector<float>(100, 0.5f));
    for (float pitch : {0.0f, -1.0f, NAN}) {
        SCOPED_TRACE(pitch);
        // Removes the voice of the previous round, which would otherwise add to the samples
        // checked here.
        mixer.StopAll();
        mixer.SetFloat(AudioMixer::kMasterPitch, 1.0f);
        const VoiceId v = mixer.PlayOneShot(clip);
        Render(mixer, 40);
        mixer.SetFloat(AudioMixer::kMasterPitch, pitch);
        // A held voice contributes silence, not its last sample of 0.5 repeated.
        for (float s : Render(mixer, 1000)) {
            ASSERT_EQ(s, 0.0f);
        }
        EXPECT_TRUE(mixer.IsPlaying(v));
        // It resumes where it stopped: 60 frames remain.
        mixer.SetFloat(AudioMixer::kMasterPitch, 1.0f);
        EXPECT_EQ(FramesUntilEnd(mixer, v, 1000), 60u);
    }
}

TEST_F(AudioMixerTest, GroupPitchMultipliesWithMaster) {
    const int voices = mixer.AddGroup("Voices");
    mixer.SetGroupProperty(voices, MixerGroupProperty::Pitch, 0.5f);
    mixer.SetFloat(AudioMixer::kMasterPitch, 0.5f);
    const VoiceId v = mixer.PlayOneShot(MonoClip(std::vector<float>(100, 0.1f)), 1.0f, voices);
    // 0.5 for the group times 0.5 for the master advances a quarter frame per output frame, so 100
    // clip frames last 400.
    EXPECT_NEAR(static_cast<double>(FramesUntilEnd(mixer, v, 1000)), 400.0, 1.0);
}

TEST_F(AudioMixerTest, RateConversionKeepsDuration) {
    auto clip = std::make_shared<const AudioClip>(
        ClipGenerator::Sine("low", 440.0, 0.5, ClipShape{.sampleRateHz = 22050}));
    ASSERT_EQ(clip->Frames(), 11025u);
    const VoiceId v = mixer.PlayOneShot(clip);
    // Half a second is 11025 frames at the clip's rate and 24000 at the output's 48000, so the
    // voice advances 22050 / 48000 of a clip frame at a time.
    EXPECT_NEAR(static_cast<double>(FramesUntilEnd(mixer, v, 100000)), 24000.0, 1.0);
}

TEST_F(AudioMixerTest, StopBySourceLeavesOtherVoices) {
    auto clip = MonoClip(std::vector<float>(1000, 0.25f));
    const SourceId rig = mixer.NewSourceId();
    const SourceId guest = mixer.NewSourceId();
    ASSERT_NE(rig, guest);
    mixer.PlayOneShot(clip, 1.0f, AudioMixer::kMasterGroup, rig);
    mixer.PlayOneShot(clip, 1.0f, AudioMixer::kMasterGroup, rig);
    const VoiceId other = mixer.PlayOneShot(clip, 1.0f, AudioMixer::kMasterGroup, guest);
    // Played without a source, this voice must survive both the stop by source and the stop with
    // an empty one.
    const VoiceId loose = mixer.PlayOneShot(clip);
    EXPECT_EQ(mixer.VoiceCount(rig), 2u);

    mixer.Stop(rig);
    EXPECT_EQ(mixer.VoiceCount(rig), 0u);
    EXPECT_TRUE(mixer.IsPlaying(other));
    EXPECT_TRUE(mixer.IsPlaying(loose));
    mixer.Stop(SourceId{});  // the empty source owns nothing
    EXPECT_EQ(mixer.VoiceCount(), 2u);
    // Two voices of 0.25 remain, and their sum confirms that the stopped pair no longer sounds.
    EXPECT_EQ(Render(mixer, 1)[0], 0.5f);

    mixer.Stop(other);
    EXPECT_FALSE(mixer.IsPlaying(other));
    EXPECT_TRUE(mixer.IsPlaying(loose));
}

TEST_F(AudioMixerTest, LoopingVoiceWrapsUntilStopped) {
    VoiceSettings looped;
    looped.loop = true;
    const VoiceId v = mixer.Play(MonoClip({0.1f, 0.2f, 0.3f}), looped);
    // Seven frames of a three-frame clip wrap twice. The exact values show that the first sample
    // follows the last directly, with no blending or gap between them.
    const std::vector<float> out = Render(mixer, 7);
    const float expected[] = {0.1f, 0.2f, 0.3f, 0.1f, 0.2f, 0.3f, 0.1f};
    for (int f = 0; f < 7; ++f) {
        EXPECT_EQ(out[2 * f], expected[f]);
    }
    EXPECT_TRUE(mixer.IsPlaying(v));
    mixer.Stop(v);
    EXPECT_EQ(mixer.VoiceCount(), 0u);
}

TEST_F(AudioMixerTest, EmptyOrMissingClipPlaysNothing) {
    // Four reasons to refuse a voice: no clip, no samples, a sample rate of 0 and an unknown
    // group. The returned id then tests false and no voice is added.
    EXPECT_FALSE(mixer.PlayOneShot(nullptr));
    EXPECT_FALSE(mixer.PlayOneShot(MonoClip({})));
    EXPECT_FALSE(mixer.PlayOneShot(
        std::make_shared<const AudioClip>("bad", 0, 1, std::vector<float>{1.0f})));
    EXPECT_FALSE(mixer.PlayOneShot(MonoClip({1.0f}), 1.0f, 42));  // no such group
    EXPECT_EQ(mixer.VoiceCount(), 0u);
}

TEST_F(AudioMixerTest, VoiceLimitStealsOldest) {
    auto clip = MonoClip({0.1f});
    mixer.SetFloat(AudioMixer::kMasterPitch, 0.0f);  // held voices never end on their own
    const VoiceId first = mixer.PlayOneShot(clip);
    // Together with the first voice this asks for one more than the limit, so a single voice has
    // to give way.
    for (std::size_t i = 0; i < AudioMixer::kMaxVoices; ++i) {
        mixer.PlayOneShot(clip);
    }
    EXPECT_EQ(mixer.VoiceCount(), AudioMixer::kMaxVoices);
    EXPECT_FALSE(mixer.IsPlaying(first));
}

TEST(AudioMixerParameters, DeclaredParametersOnly) {
    AudioMixer mixer;
    float value = -1.0f;
    // This mixer doesn't come from the fixture, so its master parameters aren't exposed yet.
    EXPECT_FALSE(mixer.SetFloat("MasterPitch", 0.5f));
    EXPECT_FALSE(mixer.GetFloat("MasterPitch", value));
    // A failed read leaves the caller's variable untouched.
    EXPECT_EQ(value, -1.0f);

    mixer.ExposeMasterParameters();
    ASSERT_TRUE(mixer.GetFloat("MasterPitch", value));
    EXPECT_EQ(value, 1.0f);
    EXPECT_TRUE(mixer.SetFloat("MasterPitch", 0.25f));
    ASSERT_TRUE(mixer.GetFloat("MasterPitch", value));
    EXPECT_EQ(value, 0.25f);
    EXPECT_FALSE(mixer.GetFloat("masterpitch", value));

    const int music = mixer.AddGroup("Music");
    // Group names are unique, and a parent that doesn't exist is refused; both report -1 instead
    // of an index.
    EXPECT_EQ(mixer.AddGroup("Music"), -1);
    EXPECT_EQ(mixer.AddGroup("Orphan", 99), -1);
    EXPECT_EQ(mixer.FindGroup("Music"), music);
    // Exposing a parameter also writes its initial value to the group, as the property read below
    // shows. A name can be used once, even if the second use is for another property.
    EXPECT_TRUE(mixer.ExposeParameter("MusicVolume", music, MixerGroupProperty::Volume, 0.3f));
    EXPECT_FALSE(mixer.ExposeParameter("MusicVolume", music, MixerGroupProperty::Pitch, 1.0f));
    EXPECT_FALSE(mixer.ExposeParameter("Nowhere", 99, MixerGroupProperty::Pitch, 1.0f));
    EXPECT_EQ(mixer.GroupProperty(music, MixerGroupProperty::Volume), 0.3f);
    // An unknown group reads as NaN, which can't be mistaken for a real volume such as 0.
    EXPECT_TRUE(std::isnan(mixer.GroupProperty(99, MixerGroupProperty::Volume)));
}

TEST(AudioMixerAdvance, CarriesFractionalFrames) {
    AudioMixer mixer;
    auto out = std::make_unique<NullAudioOutput>();
    // The mixer takes ownership of the output, so this raw pointer is valid only while the mixer
    // keeps it.
    NullAudioOutput* sink = out.get();
    mixer.SetOutput(std::move(out));
    for (int i = 0; i < 90; ++i) {
        // Dropping the fraction would give 533 * 90 = 47970 frames after a second instead of
        // 48000.
        mixer.Advance(1.0 / 90.0);  // 533.33 frames a step
    }
    EXPECT_EQ(sink->FramesWritten(), 48000u);
    for (int i = 0; i < 3 * 60; ++i) {
        // These steps are 800 frames each, so 180 of them add 144000 frames to the first 48000.
        mixer.Advance(1.0 / 60.0);
    }
    EXPECT_EQ(sink->FramesWritten(), 48000u * 4);
    EXPECT_EQ(mixer.FramesAdvanced(), 48000u * 4);
    // Negative and NaN times must add no frames; otherwise the total checked below would change.
    mixer.Advance(-1.0);
    mixer.Advance(NAN);
    EXPECT_EQ(sink->FramesWritten(), 48000u * 4);
}

TEST(AudioMixerAdvance, AdvancePlaysVoicesOut) {
    AudioMixer mixer;
    // No output has been set here, yet Advance still has to consume the voice: it survives 999 of
    // its 1000 frames and ends with the last one.
    const VoiceId v = mixer.PlayOneShot(
        std::make_shared<const AudioClip>("c", 48000, 1, std::vector<float>(1000, 0.1f)));
    mixer.Advance(999.0 / 48000);
    EXPECT_TRUE(mixer.IsPlaying(v));
    mixer.Advance(1.0 / 48000);
    EXPECT_FALSE(mixer.IsPlaying(v));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// The bounds count samples, not frames, so a caller has to double its frame numbers. The upper
// bound is cut to the size of the buffer.
float PeakOf(const std::vector<float>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    float peak = 0.0f;
    for (std::size_t i = from; i < std::min(to, s.size()); ++i)
        peak = std::max(peak, std::fabs(s[i]));
    return peak;
}

// Decibels turned into a linear factor, 10^(-1/20), or about 0.891.
const float kMinusOneDb = std::pow(10.0f, -1.0f / 20.0f);

TEST(MasterLimiter, ThirtyOverlappingFullScaleOneShotsStayUnderMinusOneDbAndTheGainComesBack) {
    AudioMixer mixer;
    std::vector<std::shared_ptr<const AudioClip>> shots;
    for (int i = 0; i < 30; ++i) {
        // Full scale: sines in phase at the start, and noise bursts.
        ClipShape full{.amplitude = 1.0f, .attackSeconds = 0.0, .releaseSeconds = 0.0};
        // Even numbers give sines from 200 Hz up to 1320 Hz at i = 28; odd ones give noise. With
        // attack and release at zero, no fade softens either.
        shots.push_back(std::make_shared<const AudioClip>(
            i % 2 ? ClipGenerator::Noise("n", 0.2, 11 + i, full)
                  : ClipGenerator::Sine("s", 200.0 + 40.0 * i, 0.2, full)));
    }
    // A quiet tone underneath, to hear the gain come back after the burst.
    VoiceSettings bed;
    bed.volume = 0.1f;
    bed.loop = true;
    mixer.Play(std::make_shared<const AudioClip>(ClipGenerator::Sine(
                   "bed", 500.0, 1.0,
                   ClipShape{.amplitude = 1.0f, .attackSeconds = 0.0, .releaseSeconds = 0.0})),
               bed);
    std::vector<float> out = Render(mixer, 4800);
    for (std::size_t i = 0; i < shots.size(); ++i) {
        mixer.PlayOneShot(shots[i]);
        // 48 frames are 1 ms. A shot lasts 0.2 s, so the first one is still sounding when the last
        // begins.
        std::vector<float> more = Render(mixer, 48);  // they pile up within 30 ms
        out.insert(out.end(), more.begin(), more.end());
    }
    // If thirty full-scale peaks met, the gain would have to fall to about 0.891 / 30 = 0.03. The
    // peaks needn't coincide exactly, hence the looser bound.
    EXPECT_LT(mixer.LimiterGain(), 0.1f) << "about 30 times too loud";
    const std::size_t releaseFrames =
        static_cast<std::size_t>(Limiter::kReleaseSeconds * AudioMixer::kOutputRateHz) +
        2 * mixer.LatencyFrames();
    // 9600 frames let the last shot finish, the release time lets the gain recover, and the final
    // 4800 are the part measured below.
    std::vector<float> rest = Render(mixer, 9600 + releaseFrames + 4800);
    out.insert(out.end(), rest.begin(), rest.end());

    // Covers the onset too: one loud sample let through before the gain drops would fail this.
    EXPECT_LE(PeakOf(out), kMinusOneDb);
    // The burst ends 0.2 s after the last shot; a release later the gain is within 1 dB.
    EXPECT_GE(mixer.LimiterGain(), kMinusOneDb);
    const std::size_t tail = out.size() - 2 * 4800;  // the last 0.1 s: the bed alone
    // The bed peaks at 0.1, and the tolerance is what a gain still 1 dB short would take away,
    // about 0.011.
    EXPECT_NEAR(PeakOf(out, tail), 0.1f, 0.1f * (1.0f - kMinusOneDb));
}

TEST(MasterLimiter, BelowTheCeilingTheMixPassesUnchangedOnlyDelayed) {
    AudioMixer mixer;
    auto clip = std::make_shared<const AudioClip>(ClipGenerator::Noise("n", 0.05, 5));
    mixer.PlayOneShot(clip);
    const std::size_t delay = mixer.LatencyFrames();
    EXPECT_EQ(delay, 240u) << "5 ms";
    // The extra frames push the end of the clip out of the limiter's delay. Without them the last
    // 240 frames would be missing from the buffer.
    const std::vector<float> out = Render(mixer, clip->Frames() + delay);
    for (std::size_t f = 0; f < clip->Frames(); ++f) {
        // Compared exactly: a gain of 1 must leave the samples as they are, not merely close.
        ASSERT_EQ(out[2 * (f + delay)], clip->Sample(f, 0)) << f;
        ASSERT_EQ(out[2 * (f + delay) + 1], clip->Sample(f, 0)) << f;
    }
}

// A clamp would flatten the tops; the limiter turns the whole wave down instead.
TEST(MasterLimiter, ALoudToneIsScaledNotClipped) {
    AudioMixer mixer;
    auto tone = std::make_shared<const AudioClip>(ClipGenerator::Sine(
        "t", 300.0, 0.5,
        ClipShape{.amplitude = 1.0f, .attackSeconds = 0.0, .releaseSeconds = 0.0}));
    mixer.PlayOneShot(tone, 3.0f);
    // Half the tone's length, so it sounds throughout and the gain has no reason to recover.
    const std::vector<float> out = Render(mixer, 12000);
    const std::size_t delay = mixer.LatencyFrames();
    // Settled: past the attack, the output is the input times one steady gain.
    const std::size_t from = 4800;
    const float gain = out[2 * from] / (3.0f * tone->Sample(from - delay, 0));
    // A peak of 3.0 brought down to 0.891 needs a gain of about 0.297.
    EXPECT_NEAR(gain, kMinusOneDb / 3.0f, 0.01f);
    for (std::size_t f = from; f < 12000; ++f) {
        ASSERT_NEAR(out[2 * f], 3.0f * tone->Sample(f - delay, 0) * gain, 1e-3f) << f;
    }
    EXPECT_LE(PeakOf(out), kMinusOneDb);
    // The ceiling alone would also be met by a limiter that turns the tone down far too much, so
    // the peak has to come near it as well.
    EXPECT_GT(PeakOf(out), 0.98f * kMinusOneDb) << "no more reduction than needed";
}

TEST(MasterLimiter, NonFiniteSamplesLeaveAsSilenceAndDoNotPoisonTheGain) {
    Limiter limiter;
    std::vector<float> block(2 * 1000, 0.5f);
    // Index 0 is the left sample of frame 0 and index 3 the right sample of frame 1, so both
    // channels receive a bad value.
    block[0] = NAN;
    block[3] = INFINITY;
    limiter.Process(block.data(), 1000);
    std::vector<float> next(2 * 1000, 0.5f);
    limiter.Process(next.data(), 1000);
    // The second block begins with samples still delayed from the first. An even 0.5 shows that
    // neither the bad values nor a lowered gain carried over.
    for (float v : next) ASSERT_EQ(v, 0.5f);
    EXPECT_EQ(limiter.Gain(), 1.0f);
}

}  // namespace
}  // namespace engine
