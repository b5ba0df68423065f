/*
 * Rides the authored party scene from load to exit, with the test steering the camera in place of
 * a player. SetUp loads the scene and finds its director; GazeUntil and RunUntil then step the
 * runtime until a condition holds. After their steps they call Watch, which collects what was seen
 * in flags that the full ride checks at the end. The other tests look at the freshly loaded scene,
 * its log and the events of its stage clips without riding it.
 */
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "RideFixture.h"
#include "engine/core/AssetStore.h"
#include "engine/core/SceneManager.h"
#include "engine/particles/ParticleSystem.h"
#include "ride/ControllCamera.h"
#include "ride/Local_VR_UIpointer.h"
#include "ride/SpotLightControll.h"

namespace {

// WASP_ASSETS wins when it is set. Otherwise the path climbs two folders from this source file,
// tests/ride/../../assets; if the compiler was given a relative path, that result depends on the
// working directory.
std::string RealAssets() {
    if (const char* env = std::getenv("WASP_ASSETS")) return env;
    return (std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "assets").string();
}

// The authored party scene, ridden start to finish with the gaze steered to each key object.
class PartySceneTest : public RideFixture {
  protected:
    void SetUp() override {
        RideFixture::SetUp();
        // The root has to be set before the load below, because the build list names its scenes
        // relative to the assets.
        rt().Assets().SetRoot(RealAssets());
        // The ride, then the scene that follows it in the build (here the ride once more).
        rt().Scenes().SetBuildList(
            {{"party", "scenes/party.json"}, {"after", "scenes/party.json"}});
        // A failed ASSERT in SetUp makes the test framework skip the test body, so the tests use
        // director without checking it.
        ASSERT_TRUE(rt().Scenes().LoadSceneNow(0));
        director = rt().FindObjectOfType<ride::ControllCamera>();
        ASSERT_NE(director, nullptr);
    }
    // Steers the gaze at `key` every frame until `done` holds; false after `limit` frames.
    // Things the cues should make happen at some moment of the ride.
    void Watch() {
        // The flags are latched with |= because these effects come and go during the ride; their
        // state at the end would not show that they had happened.
        sawKonfeti |= Find("KonfetiEffect").ActiveSelf();
        sawSphere |= Find("WhiteSphere").ActiveSelf();
        sawAngry |=
            Find("AngryEmotion").GetComponent<engine::ParticleSystem>()->ParticleCount() > 0;
        sawSlowMotion |= rt().GetTime().TimeScale() < 0.9f;
        // A fade counts only while a stage is running, so one shown between stages does not set
        // the flag.
        sawCovered |= Find("Fade").ActiveSelf() && director->start;
    }
    bool sawKonfeti = false, sawSphere = false, sawAngry = false, sawSlowMotion = false,
         sawCovered = false;

    template <class Done>
    bool GazeUntil(engine::SceneObject& key, Done done, int limit = 400) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            // The aim is renewed before each step from the key's current position, so it holds
            // even if the camera or the key moves.
            director->UICam->LookAt(key.GetTransform().Position());
            rt().Step();
            if (done()) return true;  // a scene load may have taken the director with it
            Watch();
        }
        return done();
    }
    template <class Done>
    bool RunUntil(Done done, int limit = 400) {
        // Leaves the gaze where it was. Watch follows the step without another look at done, so
        // this loop is unfit for a condition that unloads the scene; use GazeUntil for that.
        for (int i = 0; i < limit && !done(); ++i) {
            rt().Step();
            Watch();
        }
        return done();
    }
    // Not owned: it belongs to the loaded scene and must not be used once another scene has
    // replaced it.
    ride::ControllCamera* director = nullptr;
};

TEST_F(PartySceneTest, LoadsWithoutErrors) {
    rt().RunFrames(4);
    for (const auto& line : log_->Lines())
        EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    EXPECT_GE(director->keyObjs.size(), 6u) << "at least five stages and an exit";
    auto& marker = *director->helper;
    EXPECT_EQ(marker.target.Get(), director->keyObjs[0].Get());
}

TEST_F(PartySceneTest, RideRunsEveryStageToTheExitAndRequestsTheNextScene) {
    const auto keys = director->keyObjs;
    // The last key is the exit and has no stage of its own: six keys make five stages.
    const int stages = static_cast<int>(keys.size()) - 1;
    rt().RunFrames(2);
    for (int k = 0; k < stages; ++k) {
        SCOPED_TRACE(keys[k]->Name());
        ASSERT_TRUE(GazeUntil(*keys[k], [&] { return director->start; }))
            << "stage " << k + 1 << " did not start";
        // partNumber counts from 1 and has already moved on when the stage starts, so key 0 gives
        // part 1.
        EXPECT_EQ(director->partNumber, k + 1);
        EXPECT_FALSE(keys[k]->ActiveSelf());
        ASSERT_TRUE(RunUntil([&] { return !director->start; }, 800))
            << "stage " << k + 1 << " did not end";
    }
    // Begin and End frame the whole ride, so they are logged once, not once for each stage.
    EXPECT_EQ(log_->Count("ControllCamera:Begin!"), 1u);
    EXPECT_EQ(log_->Count("ControllCamera:End!"), 1u);
    EXPECT_EQ(director->helper->target.Get(), keys.back().Get());
    EXPECT_TRUE(sawKonfeti && sawSphere && sawAngry && sawSlowMotion && sawCovered)
        << sawKonfeti << sawSphere << sawAngry << sawSlowMotion << sawCovered;
    EXPECT_NEAR(Find("Door").GetTransform().LocalEulerAngles().y, 90.0f, 0.5f) << "door shut";
    EXPECT_FALSE(ride::SpotLightControll::Shared(rt()).changeColor) << "party off at the end";
    EXPECT_TRUE(Find("RestartCandy").ActiveSelf());

    engine::SceneObject& exit = *keys.back();
    // The condition asks the runtime and not the director, which is gone by the time it becomes
    // true.
    ASSERT_TRUE(GazeUntil(exit, [&] { return rt().Scenes().ActiveSceneBuildIndex() == 1; }));
    // Build index 1 holds the same scene file, so a second Begin! would mean that the new ride had
    // started by itself.
    EXPECT_EQ(log_->Count("ControllCamera:Begin!"), 1u);
    // Every cue and clip named in the scene data was found.
    for (const auto& line : log_->Lines())
        EXPECT_EQ(line.level, engine::LogLevel::Info) << line.text;
}

TEST_F(PartySceneTest, StageClipsCallEveryCueAndSoundAndEndWithEndPart) {
    auto* rigPlayer = director->GetComponent<engine::ClipPlayer>();
    ASSERT_NE(rigPlayer, nullptr);
    std::set<std::string> called;
    // Writing k + 1 < size leaves out the exit and also avoids the unsigned wrap of size - 1 on an
    // empty list.
    for (size_t k = 0; k + 1 < director->keyObjs.size(); ++k) {
        const std::string name = director->keyObjs[k]->Name();
        auto clip = rigPlayer->GetClip(name);
        ASSERT_TRUE(clip) << "no stage clip named like key object " << name;
        // This must stop the test, since back() on an empty list is undefined.
        ASSERT_FALSE(clip->Events().empty());
        EXPECT_EQ(clip->Events().back().method, "EndPart") << name;
        // Names are pooled over the stages, so a cue has to occur in at least one clip, not in
        // each.
        for (const auto& e : clip->Events()) called.insert(e.method);
    }
    const char* expected[] = {
        // the director's cue table
        "ScareGuyWithStick", "PetardsBlow", "PetardsToIdle", "SittingGirl", "SittingGirl_Nuts",
        "PaperAttack", "RunGuyRun", "ScareFirstGirl", "GoPaperGirl", "PaperGirlIdle",
        "RestartFanRotate", "GuyStealCandy", "GrabCandy", "StolenCandy", "FlyCandy",
        "PartyHornAttack", "RestartCandy", "StartTrap", "ComingGuysAway", "KonfetiGuyDance",
        "KonfetiGuyStopDance", "Konfeti", "ShowAngryEmo", "ShowCandyEmo", "StartInvokeCandyEmo",
        "PartyLightOn", "PartyLightOff", "PartyColorChange",
        // the wasp's sounds
        "StartFly", "StopFly", "Fly", "Crawl", "Collision", "Collision2", "FanCollide", "Bushes",
        "Crunch", "Turn", "TurnFast", "SlowIn", "SlowOut", "CatchCandy", "StopSound",
        // fades, flash and the candy carry
        "OnSphere", "FadeIn", "Catch", "Throw"};
    // The check runs one way: clips may call methods that are not listed here.
    for (const char* cue : expected) EXPECT_TRUE(called.count(cue)) << cue;
}

}  // namespace
