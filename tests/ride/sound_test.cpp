/*
 * Tests the ride's sound components by counting voices in the mixer, in total or for one audio
 * source, instead of listening to output. Scenes are inline JSON, and sounds are triggered by
 * method name, direct call, message, collision or movement. Counts taken without a step in between
 * show that sounds overlap. Delays and movement are measured in the fixture's steps of 0.125 s, so
 * a change of that step shifts the expected frame counts. Pitch and volume are read from the mixer
 * parameter or the source itself.
 */
#include "RideFixture.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Math.h"
#include "engine/particles/ParticleSystem.h"
#include "ride/AudioMasterControll.h"
#include "ride/ControllCamera.h"
#include "ride/Female1Sounds.h"
#include "ride/GuyWithStick.h"
#include "ride/HiveSound.h"
#include "ride/NutsSounds.h"
#include "ride/PetardGuy.h"
#include "ride/RunningGuy.h"
#include "ride/SoundsController.h"
#include "ride/stealguySound.h"

using engine::Vec3;

namespace {

class SoundTest : public RideFixture {
  protected:
    engine::AudioMixer& Mixer() { return rt().Get<engine::AudioSystem>().Mixer(); }
    // Counts the voices started through this object's own source, so it needs an AudioSource on
    // the object. Mixer().VoiceCount() without an id counts those of the whole scene.
    size_t Voices(const std::string& object) {
        return Mixer().VoiceCount(Get<engine::AudioSource>(object).Id());
    }
};

// Every sound cue of the wasp maps to its own clip, played as an overlapping one-shot.
TEST_F(SoundTest, EverySoundCuePlaysItsClipOnTopOfTheOthers) {
    // Each row pairs the method to call with the clip field it should play; the two differ in the
    // case of the first letter.
    const char* cues[][2] = {{"StartFly", "startFly"},
                             {"StopFly", "stopFly"},
                             {"Fly", "fly"},
                             {"Crawl", "crawl"},
                             {"Collision", "collision"},
                             {"Collision2", "collision2"},
                             {"FanCollide", "fanCollide"},
                             {"Bushes", "bushes"},
                             {"Crunch", "crunch"},
                             {"Turn", "turn"},
                             {"TurnFast", "turnFast"},
                             {"SlowIn", "slowIn"},
                             {"SlowOut", "slowOut"},
                             {"CatchCandy", "catchCandy"}};
    std::string fields;
    // The scene's clip fields are built from the same table, so a new cue needs only a new row.
    // The separator is left out before the first field, as a leading comma would break the JSON.
    for (auto& c : cues)
        fields += std::string(fields.empty() ? "" : ", ") + "\"" + c[1] +
                  "\": {\"asset\": \"gen:sine:440:2\"}";
    Load(R"({"objects": [{"id": 1, "name": "Rig", "components": [{"type": "AudioSource"},
      {"type": "SoundsController", "fields": {)" +
         fields + "}}]}]}");
    auto& sounds = Get<ride::SoundsController>("Rig");
    // The scene names no source, so the component must have found the one on its own object.
    ASSERT_EQ(sounds.source.Get(), &Get<engine::AudioSource>("Rig"));
    size_t n = 0;
    for (auto& c : cues) {
        ASSERT_TRUE(sounds.Call(c[0])) << c[0];
        // Nothing steps between the calls, so no voice can run out and each cue adds one, up to
        // 14. A cue that cut off an earlier sound would leave the count behind.
        EXPECT_EQ(Voices("Rig"), ++n) << c[0] << " overlaps the earlier ones";
    }
    // One call silences all the overlapping voices, not just the latest.
    sounds.Call("StopSound");
    EXPECT_EQ(Voices("Rig"), 0u);
}

TEST_F(SoundTest, AnEmptyClipSlotPlaysNothing) {
    Load(R"({"objects": [{"id": 1, "name": "Rig", "components": [{"type": "AudioSource"},
      {"type": "SoundsController"}, {"type": "PetardGuy"}]},
      {"id": 2, "name": "Silent", "components": [{"type": "SoundsController",
        "fields": {"turn": {"asset": "gen:sine:440:1"}}}]}]})");
    // Two ways to have nothing to play: Rig has a source but no clips, Silent has a clip but no
    // source. Neither may start a voice or fail.
    Get<ride::SoundsController>("Rig").Turn();
    Get<ride::PetardGuy>("Rig").Scream();
    Get<ride::SoundsController>("Silent").Turn();  // no audio source
    EXPECT_EQ(Mixer().VoiceCount(), 0u);
}

TEST_F(SoundTest, MasterPitchFollowsTheSharedValue) {
    Load(
        R"({"objects": [{"id": 1, "name": "Mix", "components": [{"type": "AudioMasterControll"}]}]})");
    // Set before the first step, this value is lost: the component's first run writes 1 over it.
    // Whoever wants another pitch has to set it after that.
    ride::AudioMasterControll::Shared(rt()).masterPitchValue = 0.3f;
    rt().Step();
    // Starts at 0 so that the 1 expected below can only come from the mixer.
    float pitch = 0;
    ASSERT_TRUE(rt().Get<engine::AudioSystem>().GetFloat("MasterPitch", pitch));
    EXPECT_FLOAT_EQ(pitch, 1.0f) << "the first run resets the shared pitch to 1";
    // From now on a change of the shared value reaches the mixer with the next step.
    ride::AudioMasterControll::Shared(rt()).masterPitchValue = 0.5f;
    rt().Step();
    ASSERT_TRUE(rt().Get<engine::AudioSystem>().GetFloat("MasterPitch", pitch));
    EXPECT_FLOAT_EQ(pitch, 0.5f);
}

TEST_F(SoundTest, VoicesPlayTheirClips) {
    Load(R"({"objects": [
      {"id": 1, "name": "Girl", "components": [{"type": "AudioSource"}, {"type": "Female1Sounds",
        "fields": {"amazed": {"asset": "gen:sine:300:1"}, "attack1": {"asset": "gen:sine:400:1"},
                   "attack2": {"asset": "gen:sine:500:1"}}}]},
      {"id": 2, "name": "Thief", "components": [{"type": "AudioSource"}, {"type": "stealguySound",
        "fields": {"laugh": {"asset": "gen:sine:300:1"}, "eat": {"asset": "gen:noise:0:1"},
                   "crunch": {"asset": "gen:noise:0:0.5"}}}]}]})");
    for (const char* op : {"Amazed", "Attack1", "Attack2"})
        EXPECT_TRUE(Get<ride::Female1Sounds>("Girl").Call(op));
    for (const char* op : {"Laugh", "Eat", "Crunch"})
        EXPECT_TRUE(Get<ride::stealguySound>("Thief").Call(op));
    // Counted by source, so the three calls on each object must have played through that object's
    // own source.
    EXPECT_EQ(Voices("Girl"), 3u);
    EXPECT_EQ(Voices("Thief"), 3u);
}

// A stick, a hive and the director with its two particle systems. Those emit nothing by themselves
// and their particles live long, so the counts in the test below grow only through the knocks and
// never shrink.
const char* kHive = R"({"objects": [
  {"id": 1, "name": "Rig", "components": [{"type": "ControllCamera",
     "fields": {"keyObjs": [{"object": 1}], "angryEmotion": {"object": 4}, "cloud": {"object": 5}}},
     {"type": "ParticleController"}]},
  {"id": 2, "name": "Stick", "components": [{"type": "AudioSource"}, {"type": "GuyWithStick",
     "fields": {"hive": {"object": 3}, "idle": [{"asset": "gen:sine:200:0.5"}],
                "scream": {"asset": "gen:sine:600:0.5"}, "fall": {"asset": "gen:noise:0:0.5"}}}]},
  {"id": 3, "name": "Hive", "components": [{"type": "AudioSource"}, {"type": "HiveSound",
     "fields": {"hit": [{"asset": "gen:noise:0:0.5"}, {"asset": "gen:noise:0:0.25"}],
                "idle": [{"asset": "gen:sine:150:3"}]}}]},
  {"id": 4, "name": "Angry", "components": [{"type": "ParticleSystem",
     "fields": {"playOnStart": false, "emissionRate": 0, "lifetime": 100}}]},
  {"id": 5, "name": "Cloud", "components": [{"type": "ParticleSystem",
     "fields": {"playOnStart": false, "emissionRate": 0, "lifetime": 100}}]}]})";

// Follows one knock through the chain. HiveCollide shakes the hive and sounds the hit at once; the
// idle buzz, the anger and the cloud come with the next step, and the stick's Hmm after 2 s, which
// is 16 steps.
TEST_F(SoundTest, HiveChainRunsHitThenIdleAndAngerThenHmmAfterTwoSeconds) {
    Load(kHive);
    auto& stick = Get<ride::GuyWithStick>("Stick");
    auto& hivePlayer = GivePlayer(Find("Hive"), {"hive_shake"});
    // The scene does not link the hive to the director, so the hive must have found it by itself.
    EXPECT_EQ(Get<ride::HiveSound>("Hive").controll.Get(), &Get<ride::ControllCamera>("Rig"));
    rt().Step();

    stick.Call("HiveCollide");
    EXPECT_TRUE(hivePlayer.IsPlaying("hive_shake"));
    EXPECT_EQ(Voices("Hive"), 1u) << "the hit sounds at once";
    EXPECT_EQ(Get<engine::ParticleSystem>("Angry").ParticleCount(), 0)
        << "the idle buzz waits for the next pass of delayed calls";
    rt().Step();
    // Two voices: the hit still sounds while the idle buzz joins it.
    EXPECT_EQ(Voices("Hive"), 2u);
    EXPECT_EQ(Get<engine::ParticleSystem>("Angry").ParticleCount(), 3);
    EXPECT_EQ(Get<engine::ParticleSystem>("Cloud").ParticleCount(), 1);
    EXPECT_EQ(Voices("Stick"), 0u);

    // A second knock soon after: two hits overlap, two angers, and each Hmm 2 s after its knock.
    rt().Step();
    // The second knock falls 2 steps, or 0.25 s, after the first. Its own delays run beside the
    // earlier ones and do not restart them.
    stick.HiveCollide();
    rt().Step();
    // Each knock adds 3 angry particles, so two make 6.
    EXPECT_EQ(Get<engine::ParticleSystem>("Angry").ParticleCount(), 6);
    // Steps since the first knock: 1 + 1 + 1 + 12 = 15, and 15 * 0.125 = 1.875 s. The next step
    // reaches 2 s.
    rt().RunFrames(12);  // 1.875 s after the first knock: no Hmm yet
    EXPECT_EQ(Voices("Stick"), 0u);
    rt().Step();
    EXPECT_EQ(Voices("Stick"), 1u);
    // Step 18 is 2 s after the second knock, and the first Hmm is still sounding.
    rt().RunFrames(2);
    EXPECT_EQ(Voices("Stick"), 2u);
}

TEST_F(SoundTest, EmptyHiveListsDoNotCrash) {
    Load(R"({"objects": [{"id": 1, "name": "Hive", "components": [{"type": "AudioSource"},
      {"type": "HiveSound"}]}]})");
    Get<ride::HiveSound>("Hive").HitSound();
    // The hit schedules later work, so frames have to pass before the empty idle list is tried as
    // well. There is no director in this scene either.
    rt().RunFrames(2);
    EXPECT_EQ(Mixer().VoiceCount(), 0u);
}

TEST_F(SoundTest, DoorClosesByClipAndOpensBackToItsStartPose) {
    Load(R"({"objects": [
      {"id": 1, "name": "Runner", "components": [{"type": "AudioSource"}, {"type": "RunningGuy",
        "fields": {"door": {"object": 2}, "scream": {"asset": "gen:sine:700:0.5"}}}]},
      {"id": 2, "name": "Door", "transform": {"position": [1, 0, 2], "euler": [0, 90, 0]}}]})");
    auto& runner = Get<ride::RunningGuy>("Runner");
    auto& door = Find("Door").GetTransform();
    const Vec3 pos = door.Position();
    const engine::Quat rot = door.Rotation();
    // Opening before any close has no earlier pose to go back to, so the door must not move.
    runner.Call("OpenDoor");
    EXPECT_EQ(door.Position(), pos) << "before any close it stays put";
    auto& player = GivePlayer(Find("Door"), {"door"});
    runner.Call("DoorClose");
    EXPECT_TRUE(player.IsPlaying("door"));
    // Moves the door by hand, as a played clip would, so that opening has something to undo.
    door.SetPosition(Vec3(5, 5, 5));
    door.SetRotation(engine::Math::FromEuler(Vec3(0, 10, 0)));
    runner.Call("OpenDoor");
    EXPECT_EQ(door.Position(), pos);
    // The angle between the rotations is compared, not their components, because rounding may
    // differ and a quaternion and its negative are the same rotation.
    EXPECT_LT(engine::Math::Angle(door.Rotation(), rot), 1e-3f);
    runner.Call("Scream");
    EXPECT_EQ(Voices("Runner"), 1u);
}

TEST_F(SoundTest, NutsRattleOnEveryContactAndTheSoundsOverlap) {
    Load(R"({"objects": [
      {"id": 1, "name": "Nuts", "components": [{"type": "BoxCollider"}, {"type": "AudioSource"},
        {"type": "NutsSounds", "fields": {"nuts_sound": {"asset": "gen:noise:0:2"}}}]},
      {"id": 2, "name": "Ball", "transform": {"position": [0, 5, 0]},
       "components": [{"type": "SphereCollider", "fields": {"radius": 0.5}},
                      {"type": "Rigidbody", "fields": {"useGravity": false, "isKinematic": true}}]}]})");
    auto& ball = Find("Ball").GetTransform();
    // A step with the ball far off comes first, so the touch below is a new contact and not one
    // present from the start.
    rt().Step();
    for (int touch = 1; touch <= 2; ++touch) {
        // The ball has radius 0.5, so at height 0.8 it reaches down to 0.3, into the box at the
        // origin. Being kinematic and free of gravity, it stays where it is put.
        ball.SetPosition(Vec3(0, 0.8f, 0));
        rt().RunFrames(2);
        // The contact lasts two frames but adds one voice, so the sound belongs to the beginning
        // of a touch. On the second touch the first rattle still counts.
        EXPECT_EQ(Voices("Nuts"), static_cast<size_t>(touch));
        // The two must part for the next touch to be a new contact.
        ball.SetPosition(Vec3(0, 5, 0));
        rt().RunFrames(2);
    }
}

}  // namespace

// The flight tone's pitch and level follow the rig's speed, its pitch the climb; a jump is no
// flight.
TEST_F(SoundTest, TheWingBeatRisesAndFallsWithTheFlight) {
    Load(R"({"objects": [{"id": 1, "name": "Rig"},
      {"id": 2, "name": "Tone", "parent": 1, "components": [
        {"type": "AudioSource", "fields": {"clip": {"asset": "gen:sine:200:1"}, "loop": true,
                                           "playOnStart": true}},
        {"type": "WingBeat", "fields": {"cruiseSpeed": 1.0, "volume": 0.5, "restPitch": 0.8,
                                        "cruisePitch": 1.1, "dashPitch": 1.3,
                                        "climbPitch": 0.5}}]}]})");
    auto& rig = Find("Rig").GetTransform();
    auto& tone = Get<engine::AudioSource>("Tone");
    const float step = 0.125f;  // the fixture's
    // Moves the rig and then steps, so the tone sees a displacement and has to work out the speed
    // itself: at 1 m/s that is 0.125 m a step. Two seconds make 16 steps.
    auto fly = [&](Vec3 metresPerSecond, float seconds) {
        for (float t = 0; t < seconds; t += step) {
            rig.SetPosition(rig.Position() + metresPerSecond * step);
            rt().Step();
        }
    };
    fly(Vec3(0), 0.5f);
    // At rest the loop goes on at volume 0; it is not stopped.
    EXPECT_TRUE(tone.IsPlaying());
    EXPECT_FLOAT_EQ(tone.volume, 0.0f) << "at rest the tone is silent";
    EXPECT_FLOAT_EQ(tone.pitch, 0.8f);
    // Volume is 0.5 * speed / cruiseSpeed, at most 0.5. Pitch runs from 0.8 at rest to 1.1 at
    // cruising and 1.3 at twice that, so speed 0.5 gives 0.95. Climbing adds climbPitch times the
    // vertical speed: the slow climb also has speed 0.5, so 0.95 + 0.5 * 0.3 = 1.1, and the
    // descent gives 0.8. The steep climb would reach 1.1 + 0.4 = 1.5 but is held at 1.3.
    struct Case {
        const char* what;
        Vec3 velocity;
        float volume, pitch;
    } cases[] = {{"slow", {0, 0, 0.5f}, 0.25f, 0.95f},
                 {"cruising", {0, 0, 1}, 0.5f, 1.1f},
                 {"dash", {0, 0, 2}, 0.5f, 1.3f},
                 {"beyond a dash", {0, 0, 4}, 0.5f, 1.3f},
                 {"slow climb", {0, 0.3f, 0.4f}, 0.25f, 1.1f},
                 {"slow descent", {0, -0.3f, 0.4f}, 0.25f, 0.8f},
                 {"steep climb", {0, 0.8f, 0.6f}, 0.5f, 1.3f}};
    for (const Case& c : cases) {
        // The cases share one tone and each starts from the state the last one left, so values are
        // read only after two seconds of steady flight and with a small tolerance.
        fly(c.velocity, 2.0f);
        EXPECT_NEAR(tone.volume, c.volume, 0.005) << c.what;
        EXPECT_NEAR(tone.pitch, c.pitch, 0.005) << c.what;
    }
    fly(Vec3(0), 2.0f);
    EXPECT_NEAR(tone.volume, 0.0f, 0.005) << "landed";
    // About 42 m in one step would be some 340 m/s. Such a leap has to be taken as a change of
    // place, leaving volume and pitch at their resting values.
    rig.SetPosition(rig.Position() + Vec3(0, 30, 30));
    rt().Step();
    EXPECT_NEAR(tone.volume, 0.0f, 0.005) << "a jump is no dash";
    EXPECT_NEAR(tone.pitch, 0.8f, 0.005) << "nor a climb";
}

// A clip event names the cue; the sound plays at the source the cue points to.
TEST_F(SoundTest, ASoundCuePlaysAtTheSourceItNames) {
    Load(R"({"objects": [
      {"id": 1, "name": "Rig", "components": [
        {"type": "AudioCue", "fields": {"cue": "pop", "clip": {"asset": "gen:noise:0:1"},
                                        "source": {"object": 2}}},
        {"type": "AudioCue", "fields": {"cue": "horn", "clip": {"asset": "gen:sine:400:1"},
                                        "source": {"object": 3}}},
        {"type": "AudioCue", "fields": {"cue": "lost", "clip": {"asset": "gen:sine:400:1"},
                                        "source": {"object": 4}}},
        {"type": "AudioCue", "fields": {"cue": "early", "clip": {"asset": "gen:sine:400:1"},
                                        "source": {"object": 5}}}]},
      {"id": 2, "name": "Petard", "components": [{"type": "AudioSource"}]},
      {"id": 3, "name": "Horn", "components": [{"type": "AudioSource"}]},
      {"id": 4, "name": "Mute"},
      {"id": 5, "name": "Asleep", "active": false, "components": [{"type": "AudioSource"}]}]})");
    auto& rig = Find("Rig");
    // The message goes to the rig with its four cue components; only the one whose cue equals the
    // argument responds.
    rig.SendMessage("PlayCue", engine::CallArg(std::string("pop")));
    EXPECT_EQ(Voices("Petard"), 1u);
    EXPECT_EQ(Voices("Horn"), 0u) << "only the named cue sounds";
    rig.SendMessage("PlayCue", engine::CallArg(std::string("pop")));
    rig.SendMessage("PlayCue", engine::CallArg(std::string("horn")));
    EXPECT_EQ(Voices("Petard"), 2u) << "cues overlap";
    EXPECT_EQ(Voices("Horn"), 1u);
    rig.SendMessage("PlayCue", engine::CallArg(std::string("lost")));
    // The whole mixer is counted because Mute has no source to ask about. The 3 are two pops and
    // one horn from before; the lost cue adds none and logs why.
    EXPECT_EQ(Mixer().VoiceCount(), 3u);
    // Here the source exists but its object is inactive, which also ends in a log line and no
    // voice.
    rig.SendMessage("PlayCue", engine::CallArg(std::string("early")));
    EXPECT_EQ(Mixer().VoiceCount(), 3u);
    EXPECT_TRUE(log_->Contains("sound cue 'lost': no audio source on 'Mute'"));
    EXPECT_TRUE(log_->Contains("sound cue 'early': the audio source on 'Asleep' is inactive"));
}
