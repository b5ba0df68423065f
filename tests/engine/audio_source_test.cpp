/*
 * Plays audio sources through a whole runtime and compares the mix with values worked out by hand.
 * A recording output stands where a device would be and appends interleaved stereo to a vector in
 * the fixture, left at even indexes and right at odd ones. Tests set up sources, step the runtime,
 * then read that vector; one step adds 6000 frames, an eighth of a second at 48 kHz. A second
 * fixture adds a listener, for the cases about direction and distance.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixerAsset.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipGenerator.h"
#include "engine/audio/WavReader.h"
#include "engine/audio/WavWriter.h"
#include "engine/core/AssetStore.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Template.h"
#include "tests/engine/EngineFixture.h"

namespace engine {
namespace {

// Keeps every frame the mixer hands over.
class RecordingOutput : public AudioOutput {
  public:
    // Keeps only a reference, so the vector must outlive the output. In return the samples stay
    // readable after the output has been replaced or closed.
    explicit RecordingOutput(std::vector<float>& samples) : samples_(samples) {}
    void Write(const float* interleaved, std::size_t frames) override {
        // The count is in stereo frames, so the range holds twice as many floats.
        samples_.insert(samples_.end(), interleaved, interleaved + frames * 2);
    }

  private:
    std::vector<float>& samples_;
};

class AudioSourceTest : public EngineFixture {
  protected:
    // The base class goes first, because installing the recorder needs its runtime.
    void SetUp() override {
        EngineFixture::SetUp();
        UseRecorder();
    }
    // Most cases here read the plain, undelayed sum; the limiter's own cases turn it back on.
    void UseRecorder() {
        // Has to be called again after MakeRuntime, since the output and the limiter switch belong
        // to the audio system of one runtime.
        recorded.clear();
        audio().SetOutput(std::make_unique<RecordingOutput>(recorded));
        audio().Mixer().SetLimiterEnabled(false);
    }
    AudioSystem& audio() { return rt().Get<AudioSystem>(); }
    AudioSource& Source(float volume = 1.0f) {
        auto& s = rt().CreateObject("Speaker").AddComponent<AudioSource>();
        s.volume = volume;
        return s;
    }
    // Frames of the left channel that are not silent.
    size_t SoundingFrames() const {
        size_t n = 0;
        // A zero inside a waveform would be missed, so this count suits constant clips, not tones.
        for (size_t i = 0; i < recorded.size(); i += 2) n += recorded[i] != 0.0f;
        return n;
    }
    SceneObject* Load(const std::string& json) {
        return SceneLoader::Instantiate(rt(), nlohmann::json::parse(json), "audio.json");
    }

    std::vector<float> recorded;
};

// With a constant clip each output sample is simply the value times the gains, which allows exact
// comparison. The clip is mono at the 48 kHz mix rate, so at pitch 1 no resampling disturbs it.
std::shared_ptr<const AudioClip> Constant(float value, size_t frames) {
    return std::make_shared<const AudioClip>("const", 48000, 1, std::vector<float>(frames, value));
}

TEST_F(AudioSourceTest, OverlappingOneShotsSumSampleExactlyAtTheSourceVolume) {
    auto a = std::make_shared<const AudioClip>(ClipGenerator::Sine("a", 440.0, 0.3));
    auto b = std::make_shared<const AudioClip>(ClipGenerator::Noise("b", 0.2, 3));
    AudioSource& source = Source(0.5f);
    const size_t frameStep = 6000;  // one 1/8 s frame at 48 kHz

    source.PlayOneShot(a);
    rt().Step();
    source.PlayOneShot(b, 0.5f);  // starts one frame later, over a
    EXPECT_TRUE(source.IsPlaying());
    // Clip a lasts 14400 frames, and b ends at 6000 + 9600 = 15600, so the 24000 recorded frames
    // hold both in full and some silence after them.
    rt().RunFrames(3);
    ASSERT_EQ(recorded.size(), 4 * frameStep * 2);

    // Exact equality works because the gains are powers of two, which scale a float without
    // rounding, and only two voices are added. The gain of b is the source volume times the
    // one-shot's own, 0.5 x 0.5 = 0.25.
    for (size_t f = 0; f < 4 * frameStep; ++f) {
        float expected = 0.0f;
        if (f < a->Frames()) expected += a->Sample(f, 0) * 0.5f;
        if (f >= frameStep && f - frameStep < b->Frames())
            expected += b->Sample(f - frameStep, 0) * 0.25f;
        ASSERT_EQ(recorded[2 * f], expected) << "frame " << f;
        ASSERT_EQ(recorded[2 * f + 1], expected) << "frame " << f;
    }
    EXPECT_FALSE(source.IsPlaying()) << "both ended";
}

TEST_F(AudioSourceTest, MasterPitchSetsThePlaybackRate) {
    const size_t clipFrames = 12000;  // 0.25 s
    const struct {
        float pitch;
        size_t frames;
    } cases[] = {{1.0f, 12000}, {0.5f, 24000}, {2.0f, 6000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pitch);
        // A fresh runtime keeps the pitch and voices of one case out of the next.
        MakeRuntime();
        UseRecorder();
        ASSERT_TRUE(audio().SetFloat("MasterPitch", c.pitch));
        float read = 0.0f;
        ASSERT_TRUE(audio().GetFloat("MasterPitch", read));
        EXPECT_EQ(read, c.pitch);
        AudioSource& source = Source();
        source.PlayOneShot(Constant(0.25f, clipFrames));
        // These 36000 frames outlast even the half-speed case, which needs 24000, so each sound
        // has ended by the check below.
        rt().RunFrames(6);  // 0.75 s
        // Each output frame advances the clip by `pitch` frames.
        EXPECT_NEAR(static_cast<double>(SoundingFrames()), static_cast<double>(c.frames), 2.0);
        EXPECT_FALSE(source.IsPlaying());
    }
}

TEST_F(AudioSourceTest, MixerFollowsRealTimeNotTheScaledClock) {
    rt().GetTime().SetTimeScale(0.25f);
    rt().RunFrames(2);
    // A mixer tied to the scaled clock would get only 1500 frames a step at this time scale.
    EXPECT_EQ(recorded.size(), 2u * 6000u * 2u);
}

TEST_F(AudioSourceTest, PlayLoopStopAndDisable) {
    AudioSource& source = Source(0.5f);
    // The clip is far shorter than the 12000 frames run below, so the loop has to wrap several
    // times.
    source.clip = Constant(1.0f, 1000);
    source.loop = true;
    source.Play();
    source.PlayOneShot(Constant(1.0f, 100));
    rt().RunFrames(2);
    EXPECT_TRUE(source.IsPlaying()) << "the loop goes on";
    // The first frame sums 0.5 from each voice. The one-shot is over after 100 frames, which
    // leaves 0.5 from the loop at the end.
    EXPECT_EQ(recorded[0], 1.0f) << "main clip and one-shot, each at half volume";
    EXPECT_EQ(recorded.back(), 0.5f);

    source.volume = 0.25f;  // the main clip follows within the frame; the mix comes last
    recorded.clear();
    rt().Step();
    EXPECT_EQ(recorded[0], 0.25f);
    EXPECT_EQ(recorded.back(), 0.25f);

    source.Play();  // restarting replaces the main voice
    EXPECT_EQ(audio().Mixer().VoiceCount(source.Id()), 1u);

    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    // A one-second sound is still alive when the object is deactivated, so that step has both a
    // one-shot and a main voice to stop.
    source.PlayOneShot(Constant(1.0f, 48000));
    source.Play();
    EXPECT_EQ(audio().Mixer().VoiceCount(source.Id()), 2u);
    source.Owner().SetActive(false);
    EXPECT_FALSE(source.IsPlaying()) << "deactivating stops its sounds";
    source.PlayOneShot(Constant(1.0f, 100));
    EXPECT_EQ(audio().Mixer().VoiceCount(), 0u) << "an inactive source plays nothing";
}

TEST_F(AudioSourceTest, SceneDataClipsFromFilesAndGeneratorsPlayOnStart) {
    // Two channels of 2205 samples make a tenth of a second at 22050 Hz. The loaded clip keeps
    // this length, which shows that loading does not resample to the mix rate.
    const AudioClip pcm("tone", 22050, 2, std::vector<float>(2 * 2205, 0.25f));
    std::filesystem::create_directories(AssetsDir() + "/sounds");
    ASSERT_TRUE(WavWriter::WriteFile(pcm, AssetsDir() + "/sounds/tone.wav"));
    ASSERT_NE(Load(R"({"objects": [
      {"id": 1, "name": "Wav", "components": [{"type": "AudioSource",
        "fields": {"clip": {"asset": "sounds/tone.wav"}, "volume": 0.5, "playOnStart": true, "loop": true}}]},
      {"id": 2, "name": "Gen", "components": [{"type": "AudioSource",
        "fields": {"clip": {"asset": "gen:sine:440:0.3"}, "mixerGroup": "Master"}}]}]})"),
              nullptr);
    auto* wav = rt().FindObject("Wav")->GetComponent<AudioSource>();
    auto* gen = rt().FindObject("Gen")->GetComponent<AudioSource>();
    ASSERT_TRUE(wav->clip);
    EXPECT_EQ(wav->clip->Frames(), 2205u);
    EXPECT_EQ(wav->clip->Channels(), 2);
    // No frame has been stepped yet, so playOnStart must have taken effect while the scene was
    // loaded.
    EXPECT_TRUE(wav->IsPlaying());
    ASSERT_TRUE(gen->clip);
    // A length of 0.3 s at 48 kHz is 14400 frames. This source does not ask for playOnStart, so it
    // has its clip but stays silent.
    EXPECT_EQ(gen->clip->Frames(), 14400u);
    EXPECT_FALSE(gen->IsPlaying());
    EXPECT_EQ(log_->Count(LogLevel::Warning) + log_->Count(LogLevel::Error), 0u);
}

TEST_F(AudioSourceTest, BadClipPathLogsOneClearLine) {
    // The single logged line must contain both the path and the reason. For the two file cases the
    // path serves as the reason.
    const struct {
        const char* path;
        const char* reason;
    } cases[] = {
        {"sounds/missing.wav", "sounds/missing.wav"},
        {"../outside.wav", "../outside.wav"},
        {"gen:sine:abc:1", "frequency"},
        {"gen:hum:440:1", "unknown generated sound 'hum'"},
        {"gen:sine:440", "gen:kind:frequency:seconds"},
        {"gen:sine:440:-1", "length"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The counts below are per case, so each one begins with its own runtime.
        MakeRuntime();
        WriteAsset("sounds/broken.wav", "RIFF....not a wave");
        // The path is pasted into the JSON without escaping, so entries in the table must not
        // contain quotes or backslashes.
        const std::string scene =
            std::string(
                R"({"objects": [{"id": 1, "name": "S", "components": [{"type": "AudioSource",
              "fields": {"playOnStart": true, "clip": {"asset": ")") +
            c.path + R"("}}}]},
            {"id": 2, "name": "Other", "components": [{"type": "AudioSource"}]}]})";
        ASSERT_NE(Load(scene), nullptr) << "the rest of the scene still loads";
        // Asked twice: still one line.
        rt().Assets().Load<AudioClip>(c.path);
        EXPECT_EQ(log_->Count(LogLevel::Error), 1u);
        EXPECT_EQ(log_->Count(c.path), 1u);
        EXPECT_EQ(log_->Count(c.reason), 1u);
        // A failed load leaves the clip null but keeps the component, and playOnStart has to cope
        // with that.
        EXPECT_EQ(rt().FindObject("S")->GetComponent<AudioSource>()->clip, nullptr);
        EXPECT_NE(rt().FindObject("Other"), nullptr);
    }
    MakeRuntime();
    WriteAsset("sounds/broken.wav", "RIFF....not a wave");
    // Here the file exists and only its content is wrong, unlike the missing file in the table.
    EXPECT_EQ(rt().Assets().Load<AudioClip>("sounds/broken.wav"), nullptr);
    EXPECT_EQ(log_->Count("sounds/broken.wav"), 1u);
}

TEST_F(AudioSourceTest, UnknownParameterAndGroupWarnOnce) {
    EXPECT_FALSE(audio().SetFloat("Nope", 1.0f));
    EXPECT_FALSE(audio().SetFloat("Nope", 2.0f));
    AudioSource& source = Source();
    source.mixerGroup = "Voices";
    source.PlayOneShot(Constant(0.5f, 10));
    source.PlayOneShot(Constant(0.5f, 10));
    // Four uses of two unknown names give two warnings, one for each name.
    EXPECT_EQ(log_->Count(LogLevel::Warning), 2u);
    EXPECT_EQ(log_->Count("'Nope'"), 1u);
    EXPECT_EQ(log_->Count("'Voices'"), 1u);
    EXPECT_EQ(audio().Mixer().VoiceCount(), 2u) << "played on the master group";

    // The source still asks for this name, so once the group exists the next sound is routed to it
    // without touching the source.
    const int voices = audio().Mixer().AddGroup("Voices");
    ASSERT_GE(voices, 0);
    audio().Mixer().SetGroupProperty(voices, MixerGroupProperty::Volume, 0.5f);
    // The two earlier sounds have not been mixed yet. Left alone they would add 0.5 each to the
    // first frame measured below.
    audio().Mixer().StopAll();
    recorded.clear();
    source.PlayOneShot(Constant(0.5f, 10));
    rt().Step();
    EXPECT_EQ(recorded[0], 0.25f);
}

TEST_F(AudioSourceTest, MixerAssetDeclaresGroupsAndParameters) {
    WriteAsset("mixers/party.json", R"({"groups": [{"name": "Voices"}],
        "exposed": [{"name": "VoicesVolume", "group": "Voices", "property": "volume", "default": 0.5},
                    {"name": "MasterPitch", "group": "Master", "property": "pitch"}]})");
    WriteAsset("mixers/bad.json", R"({"groups": [{"name": "Ghost", "parent": "Nowhere"}]})");
    // Loading is enough to create the groups and parameters in the running mixer: the source below
    // plays on a group that only this asset declares.
    auto mixer = rt().Assets().Load<AudioMixerAsset>("mixers/party.json");
    ASSERT_TRUE(mixer);
    float value = 0.0f;
    ASSERT_TRUE(mixer->GetFloat("VoicesVolume", value));
    EXPECT_EQ(value, 0.5f);

    AudioSource& source = Source();
    source.mixerGroup = "Voices";
    source.PlayOneShot(Constant(0.5f, 10));
    rt().Step();
    // The clip value 0.5 times the default group volume 0.5 gives 0.25.
    EXPECT_EQ(recorded[0], 0.25f);
    EXPECT_TRUE(mixer->SetFloat("VoicesVolume", 0.0f));
    recorded.clear();
    source.PlayOneShot(Constant(0.5f, 10));
    rt().Step();
    EXPECT_EQ(recorded[0], 0.0f);

    EXPECT_EQ(rt().Assets().Load<AudioMixerAsset>("mixers/bad.json"), nullptr);
    EXPECT_EQ(log_->Count("mixers/bad.json"), 1u);
    // A negative index means that there is no such group, so the rejected asset has left nothing
    // half-built in the mixer.
    EXPECT_LT(audio().Mixer().FindGroup("Ghost"), 0);
    EXPECT_EQ(log_->Count(LogLevel::Warning), 0u);
}

TEST_F(AudioSourceTest, RecordsTheMixToAWavFileAndKeepsTheOutputWhenOpeningFails) {
    const std::string bad = DataDir() + "/no/such/dir/mix.wav";
    // The new file must open before the old output is dropped; otherwise a failure here would
    // leave the mix with nowhere to go.
    EXPECT_FALSE(audio().UseWavFile(bad));
    EXPECT_EQ(log_->Count(bad), 1u);
    rt().Step();
    EXPECT_EQ(recorded.size(), 6000u * 2u) << "the previous output still receives the mix";

    const std::string path = DataDir() + "/mix.wav";
    ASSERT_TRUE(audio().UseWavFile(path));
    Source(0.5f).PlayOneShot(Constant(0.5f, 100));
    rt().RunFrames(2);
    // Closing completes the file, so it has to come before the file is read back.
    ASSERT_TRUE(audio().CloseOutput());
    const WavReadResult wav = WavReader::ReadFile(path);
    ASSERT_TRUE(wav.Ok()) << wav.message;
    EXPECT_EQ(wav.clip.Frames(), 12000u);
    EXPECT_EQ(wav.clip.Channels(), 2);
    // Going through 16 bits may move the value by up to one step. Frame 100 is the first after the
    // clip and must be exactly silent.
    EXPECT_NEAR(wav.clip.Sample(0, 0), 0.25f, 1.0f / 32767.0f);
    EXPECT_EQ(wav.clip.Sample(100, 0), 0.0f);
}

// Listener on a head at the origin facing +z (x is the rider's right).
class PlacedSourceTest : public AudioSourceTest {
  protected:
    // The source cases need the runtime and the recorder first; the listener is then added to an
    // object left at its default pose.
    void SetUp() override {
        AudioSourceTest::SetUp();
        head = &rt().CreateObject("Head");
        head->AddComponent<AudioListener>();
    }
    // A spatial blend of 1 makes the source depend fully on its place, with no centred share.
    AudioSource& PlacedAt(const Vec3& at, float rolloff = 1.0f) {
        AudioSource& s = Source();
        s.spatialBlend = 1.0f;
        s.rolloff = rolloff;
        s.GetTransform().SetPosition(at);
        return s;
    }
    // RMS of each channel over the first `frames` recorded.
    std::pair<double, double> Levels(size_t frames) const {
        double l = 0, r = 0;
        frames = std::min(frames, recorded.size() / 2);
        for (size_t f = 0; f < frames; ++f) {
            l += recorded[2 * f] * recorded[2 * f];
            r += recorded[2 * f + 1] * recorded[2 * f + 1];
        }
        const double n = std::max<size_t>(frames, 1);
        return {std::sqrt(l / n), std::sqrt(r / n)};
    }
    // The sound lasts 3000 frames and the step gives 6000, so it ends within its own step and
    // cannot leak into the next measurement. Clearing first puts its start at index 0.
    std::pair<double, double> LevelsOfOneShotFrom(AudioSource& s) {
        recorded.clear();
        s.PlayOneShot(Constant(0.25f, 3000));
        rt().Step();
        return Levels(3000);
    }
    SceneObject* head = nullptr;
};

TEST_F(PlacedSourceTest, ASourceIsHeardFromItsDirection) {
    const struct {
        const char* name;
        Vec3 at;
        float headYawDegrees;
        int side;  // +1 louder right, -1 louder left, 0 even
    } cases[] = {
        {"right", {3, 0, 0}, 0, +1},
        {"left", {-3, 0, 0}, 0, -1},
        {"ahead", {0, 0, 3}, 0, 0},
        {"behind", {0, 0, -3}, 0, 0},
        {"front right", {2, 0, 2}, 0, +1},
        {"ahead, head turned right", {0, 0, 3}, 90, -1},
        {"right, head turned right", {3, 0, 0}, 90, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A yaw of 90 degrees turns the face from +z to +x. A source at +z is then on the left,
        // and one at +x is straight ahead.
        head->GetTransform().SetEulerAngles({0, c.headYawDegrees, 0});
        AudioSource& s = PlacedAt(c.at);
        const auto [left, right] = LevelsOfOneShotFrom(s);
        ASSERT_GT(left + right, 0.0);
        if (c.side > 0) {
            EXPECT_GT(right, 2.0 * left);
        } else if (c.side < 0) {
            EXPECT_GT(left, 2.0 * right);
        } else {
            EXPECT_NEAR(left, right, 1e-4);
        }
        // Each case places a source of its own, so the old one is removed and a frame is run
        // before the next.
        rt().Destroy(s.Owner());
        rt().Step();
    }
}

TEST_F(PlacedSourceTest, TwiceAsFarIsQuieterByTheRolloff) {
    for (float rolloff : {1.0f, 2.0f, 0.5f}) {
        SCOPED_TRACE(rolloff);
        AudioSource& near = PlacedAt({0, 0, 2}, rolloff);
        AudioSource& far = PlacedAt({0, 0, 4}, rolloff);
        const double nearLevel = LevelsOfOneShotFrom(near).first;
        const double farLevel = LevelsOfOneShotFrom(far).first;
        // Both sources are straight ahead, so panning cancels out of the ratio and one channel is
        // enough. Doubling the distance should give a factor of 0.5, 0.25 and about 0.707 for the
        // three rolloffs.
        EXPECT_NEAR(farLevel / nearLevel, std::pow(0.5, rolloff), 1e-4);
    }
    // Inside the minimum distance a source is at full level; beyond the maximum it stops
    // falling.
    AudioSource& close = PlacedAt({0, 0, 0.5f});
    EXPECT_NEAR(LevelsOfOneShotFrom(close).first, 0.25, 1e-5);
    AudioSource& at50 = PlacedAt({0, 0, 50});
    AudioSource& at200 = PlacedAt({0, 0, 200});
    // Without a maximum distance the levels would be 0.25 / 50 = 0.005 and 0.25 / 200 = 0.00125,
    // far outside the tolerance.
    EXPECT_NEAR(LevelsOfOneShotFrom(at200).first, LevelsOfOneShotFrom(at50).first, 1e-6);
}

TEST_F(PlacedSourceTest, TheRigsOwnSoundsStayCentredAndBlendsMix) {
    // At this position a fully placed source would be heard on the right and at a third of the
    // level; blend 0 must remove both effects.
    AudioSource& buzz = Source();  // spatial blend 0, on the side of the head
    buzz.GetTransform().SetPosition({3, 0, 0});
    auto [left, right] = LevelsOfOneShotFrom(buzz);
    EXPECT_EQ(left, right);
    EXPECT_NEAR(left, 0.25, 1e-6);

    AudioSource& half = PlacedAt({4, 0, 0});
    half.spatialBlend = 0.5f;
    const auto [hl, hr] = LevelsOfOneShotFrom(half);
    AudioSource& full = PlacedAt({4, 0, 0});
    const auto [fl, fr] = LevelsOfOneShotFrom(full);
    EXPECT_GT(hr / hl, 1.2);
    // The left level of the full source can be close to zero, so the divisor has a small floor.
    EXPECT_LT(hr / hl, fr / std::max(fl, 1e-9));
    EXPECT_GT(hr, fr) << "half as much distance attenuation";
}

TEST_F(PlacedSourceTest, AMovingSourceGlidesAcrossWithoutASteps) {
    AudioSource& s = PlacedAt({-3, 0, 0});
    s.clip = Constant(0.25f, 48000);
    s.loop = true;
    s.Play();
    // This step starts the voice on the left. Its samples are then discarded, so the recording
    // begins with the move.
    rt().Step();
    s.GetTransform().SetPosition({3, 0, 0});
    recorded.clear();
    rt().RunFrames(2);
    // The right channel rises smoothly: no jump between neighbouring frames bigger than a
    // share of the whole change spread over a render block.
    float biggest = 0.0f;
    // Starting at 3 and stepping by 2 compares each right sample with the right sample before it.
    for (size_t i = 3; i < recorded.size(); i += 2)
        biggest = std::max(biggest, std::fabs(recorded[i] - recorded[i - 2]));
    // The whole rise is about 0.118, so applying it in one jump would break this limit more than
    // ten times over.
    EXPECT_LT(biggest, 0.01f);
    // 0.25 x sqrt(2) on the near side, a third of it at 3 m.
    EXPECT_NEAR(recorded.back(), 0.25f * std::sqrt(2.0f) / 3.0f, 1e-4f) << "ends on the right";
    // The last value but one is the final left sample, which has faded out completely.
    EXPECT_LT(recorded[recorded.size() - 2], 1e-6f);
}

TEST_F(PlacedSourceTest, WithoutAListenerEverythingIsCentred) {
    rt().Destroy(*head);
    rt().Step();
    AudioSource& s = PlacedAt({3, 0, 0});
    const auto [left, right] = LevelsOfOneShotFrom(s);
    EXPECT_EQ(left, right);
    // With no listener there is neither panning nor distance loss, so the full 0.25 comes through
    // even from 3 m away.
    EXPECT_NEAR(left, 0.25, 1e-6);
}

TEST_F(PlacedSourceTest, SourcePitchMultipliesWithTheMasterPitch) {
    AudioSource& s = Source();
    s.pitch = 2.0f;
    ASSERT_TRUE(audio().SetFloat("MasterPitch", 0.5f));
    s.PlayOneShot(Constant(0.25f, 3000));
    rt().Step();
    // The pitches multiply to 2.0 x 0.5 = 1, so 3000 clip frames fill 3000 output frames.
    EXPECT_EQ(SoundingFrames(), 3000u);
    // The main clip follows pitch changes while it plays.
    s.clip = Constant(0.25f, 12000);
    s.Play();
    s.pitch = 1.0f;
    recorded.clear();
    rt().RunFrames(4);
    // The pitch is now 1.0 x 0.5, which stretches 12000 clip frames to 24000, just the four steps
    // run. Had the voice kept the pitch it started with, it would end after 12000.
    EXPECT_NEAR(static_cast<double>(SoundingFrames()), 24000.0, 2.0);
}

}  // namespace
}  // namespace engine
