/*
 * Drives a whole ride through the gaze. The camera looks at a key object, a dwell timer fills, and
 * when it passes one second the director plays the stage clip named after that object; the clip
 * ends the stage by calling EndPart, and the last key object loads the next scene. Most tests load
 * one generated scene with LoadRide, steer with GazeAt or DwellOn and count frames of 0.125 s, so
 * their frame numbers depend on that step and on the clip lengths. The rest cover restart, bad key
 * lists, the cue methods and the camera's figure-eight sway.
 */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "RideFixture.h"
#include "engine/anim/Animator.h"
#include "engine/canvas/UiImage.h"
#include "engine/core/Application.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/particles/ParticleSystem.h"
#include "events/RegisterTypes.h"
#include "events/ZelkorAPIEvents.h"
#include "ride/ControllCamera.h"
#include "ride/Local_VR_UIpointer.h"
#include "ride/konfetiController.h"
#include "service/RegisterTypes.h"
#include "service/ZelkorAPI.h"

using engine::SceneObject;
using engine::Vec3;
using ride::ControllCamera;

namespace {

// Each name is used twice, as a scene object's name and as the director field that refers to it,
// so an entry must match a field of ControllCamera.
const char* kGuests[] = {
    "guyWithStick", "guyWithPaper", "runningGuy",  "stealingGuy",      "comingGuy1", "comingGuy2",
    "konfetiGuy",   "sittingGirl",  "girl1",       "sittingGirl_Nuts", "paperGirl",  "petardGuy",
    "petardGuy1",   "flyingCandy",  "staticCandy", "stolenCandy",      "partyHorn"};

// A rig with the director, three key objects (two stages and the exit) around the gaze
// camera, the marker, a progress image, emotion particles and the props of the cue table.
std::string RideScene(const std::string& keyList) {
    std::string guests, guestFields;
    // Guest ids start at 100 to stay clear of the fixed ids 1 to 13 below.
    int id = 100;
    for (const char* g : kGuests) {
        // Both texts begin with a comma because they are appended after existing entries, the
        // object list's last one and the director's layerMask field.
        guests += ",\n{\"id\": " + std::to_string(id) + ", \"name\": \"" + g + "\"}";
        guestFields += ", \"" + std::string(g) + "\": {\"object\": " + std::to_string(id) + "}";
        ++id;
    }
    // The key objects sit ahead, right and left of the camera on layer 8, the one in startMask,
    // and the wall behind it on layer 3, so turning the camera alone selects what is hit. The
    // particle systems neither start nor emit by themselves, so a particle that a test counts was
    // emitted by the director.
    return R"({"objects": [
  {"id": 1, "name": "Rig", "components": [
    {"type": "ControllCamera", "fields": {"UICam": {"object": 2}, "startMask": [8],
      "keyObjs": )" +
           keyList + R"(, "helper": {"object": 8}, "progressBar": {"object": 7},
      "candyEmotion": {"object": 9}, "angryEmotion": {"object": 10}, "cloud": {"object": 11},
      "waspAnimator": {"object": 12}, "restartObject": {"object": 13},
      "cameras": [{"object": 2}], "layerMask": [0, 8])" +
           guestFields + R"(}},
    {"type": "ParticleController"}]},
  {"id": 2, "name": "UICam", "parent": 1, "components": [{"type": "Camera"}]},
  {"id": 3, "name": "Stage1", "layer": 8, "transform": {"position": [0, 0, 5]},
   "components": [{"type": "BoxCollider"}]},
  {"id": 4, "name": "Stage2", "layer": 8, "transform": {"position": [5, 0, 0]},
   "components": [{"type": "BoxCollider"}]},
  {"id": 5, "name": "Exit", "layer": 8, "transform": {"position": [-5, 0, 0]},
   "components": [{"type": "BoxCollider"}]},
  {"id": 6, "name": "Wall", "layer": 3, "transform": {"position": [0, 0, -5]},
   "components": [{"type": "BoxCollider"}]},
  {"id": 7, "name": "Progress", "components": [{"type": "Image"}]},
  {"id": 8, "name": "Marker", "components": [{"type": "Local_VR_UIpointer"}]},
  {"id": 9, "name": "CandyEmo", "components": [{"type": "ParticleSystem",
     "fields": {"playOnStart": false, "emissionRate": 0}}]},
  {"id": 10, "name": "AngryEmo", "components": [{"type": "ParticleSystem",
     "fields": {"playOnStart": false, "emissionRate": 0}}]},
  {"id": 11, "name": "Cloud", "components": [{"type": "ParticleSystem",
     "fields": {"playOnStart": false, "emissionRate": 0}}]},
  {"id": 12, "name": "Wasp", "components": [{"type": "Animator",
     "fields": {"parameters": {"Direction": 0, "FlySpeed": 0, "WalkSpeed": 0}}}]},
  {"id": 13, "name": "RestartCandy", "active": false}
  )" + guests +
           "]}";
}

// The order is the order of the ride, and the last entry is the exit, not a stage.
const char* kThreeKeys = R"([{"object": 3}, {"object": 4}, {"object": 5}])";

// Holds the loaded ride and the helpers that steer it. The default stage length of 2 s puts
// EndPart at 1.75 s, which the tests' frame counts assume.
class DirectorTest : public RideFixture {
  protected:
    void SetUp() override {
        RideFixture::SetUp();
        service::RegisterTypes(rt().Types());
        events::RegisterTypes(rt().Types());
    }
    // Writes the ride and a following scene into the build and loads the ride.
    void LoadRide(const std::string& keyList = kThreeKeys, float stageLength = 2.0f) {
        // The files have to be written before the build list is read. Their order there gives the
        // ride index 0 and the following scene index 1, which the exit tests check.
        WriteAsset("scenes/ride.json", RideScene(keyList));
        WriteAsset("scenes/next.json", R"({"objects": [{"id": 1, "name": "NextScene"}]})");
        WriteAsset("build.json", R"({"scenes": ["scenes/ride.json", "scenes/next.json"]})");
        const engine::Status built = rt().Scenes().LoadBuildList();
        ASSERT_TRUE(built) << built.Error();
        ASSERT_TRUE(rt().Scenes().LoadSceneNow(0));
        rig = rt().FindObject("Rig");
        ASSERT_NE(rig, nullptr);
        director = rig->GetComponent<ControllCamera>();
        // Each stage clip ends itself with EndPart near its end.
        auto& player = rig->AddComponent<engine::ClipPlayer>();
        // A clip must carry its key object's name, since the director finds a stage's clip by that
        // name.
        for (const char* stage : {"Stage1", "Stage2"})
            player.AddClip(MakeClip(stage, stageLength, "EndPart", stageLength - 0.25f), stage);
        // All guests get the same full set of clips, so a cue that picks the wrong clip still
        // plays something and shows up in the checks. At 3 s the clips outlast those checks.
        for (const char* g : kGuests)
            GivePlayer(Find(g), {"guy_with_stick",      "falling_guy_with_stick",
                                 "running_guy_stand",   "girl_sit",
                                 "girl_sit_idle",       "girl_sit_nuts",
                                 "girl_sit_idle_nuts",  "blow_up_petard",
                                 "blow_up_petard 1",    "petard_idle",
                                 "petard_idle1",        "girl_sit_react",
                                 "girl_sit_react_nuts", "guy_with_paper",
                                 "running_guy_full",    "girl_1",
                                 "girl_1_idle",         "girl_1_idle0",
                                 "girl_with_paper",     "girl_with_paper_idle",
                                 "stealing_guy",        "stealing_guy_idle",
                                 "CandyGrab",           "CandyFly",
                                 "party_horn_action",   "coming_guy_1",
                                 "coming_guy_2",        "coming_guy_1_idle",
                                 "coming_guy_2_idle",   "coming_guy_1_part2",
                                 "coming_guy_2_part2",  "guy_dance",
                                 "paper_guy_stand"},
                       3.0f);
    }
    void AddServiceClient() {
        SceneObject& svc = rt().CreateObject("Service");
        // The batch limit lies far above the number of events a test raises, so they stay in
        // EventBatchList, where EventsOfType counts them.
        svc.AddComponent<events::ZelkorAPIEvents>().MaxEventBatchSize = 1000;
        svc.AddComponent<service::ZelkorAPI>();
        ASSERT_NE(service::ZelkorAPI::Instance(), nullptr);
        ASSERT_NE(events::ZelkorAPIEvents::Instance(), nullptr);
    }
    int EventsOfType(int type) {
        // Counts over the whole list, which the tests do not clear, so a second ride start brings
        // the total to 2.
        int n = 0;
        for (const auto& e : events::ZelkorAPIEvents::Instance()->EventBatchList)
            n += e.eventType == type;
        return n;
    }
    void GazeAt(const Vec3& p) { Find("UICam").GetTransform().LookAt(p); }
    // Holds the gaze on a key object until its stage starts (9 frames of 0.125 s).
    void DwellOn(const std::string& name) {
        Vec3 p = Find(name).GetTransform().Position();
        GazeAt(p);
        rt().RunFrames(9);
    }
    bool ProgressShown() { return Find("Progress").ActiveSelf(); }
    engine::ClipPlayer& RigPlayer() { return *rig->GetComponent<engine::ClipPlayer>(); }

    // Non-owning pointers into the ride scene, set by LoadRide. Tests that let the exit load the
    // next scene do not use them afterwards.
    SceneObject* rig = nullptr;
    ControllCamera* director = nullptr;
};

TEST_F(DirectorTest, DwellMustExceedOneSecond) {
    LoadRide();
    GazeAt(Vec3(0, 0, 5));
    // 0.125 has an exact binary form, so eight frames add up to precisely 1.0. The limit must be
    // exceeded, so a full progress image does not yet start the stage.
    rt().RunFrames(8);  // exactly 1.0 s
    EXPECT_FALSE(director->start);
    EXPECT_FLOAT_EQ(director->timer, 1.0f);
    EXPECT_TRUE(ProgressShown());
    EXPECT_FLOAT_EQ(Get<engine::UiImage>("Progress").FillAmount(), 1.0f);
    EXPECT_FALSE(log_->Contains("ControllCamera:Begin!"));

    rt().Step();  // 1.125 s
    EXPECT_TRUE(director->start);
    EXPECT_EQ(director->partNumber, 1);
    EXPECT_FLOAT_EQ(director->timer, 0.0f);
    EXPECT_FALSE(Find("Progress").ActiveSelf()) << "hidden in the frame the stage starts";
    // A started stage hides its own key object, and the marker already points to the next one.
    EXPECT_FALSE(Find("Stage1").ActiveSelf());
    EXPECT_TRUE(RigPlayer().IsPlaying("Stage1"));
    EXPECT_EQ(log_->Count("ControllCamera:Begin!"), 1u);
    EXPECT_EQ(Get<ride::Local_VR_UIpointer>("Marker").target.Get(), &Find("Stage2"));
}

TEST_F(DirectorTest, OneFrameLookAwayResetsTheDwell) {
    LoadRide();
    auto& marker = Get<ride::Local_VR_UIpointer>("Marker");
    GazeAt(Vec3(0, 0, 5));
    // Seven frames are 0.875 s, just short of the limit. If looking away did not clear the timer,
    // the next seven would bring it to 1.75 s and start the stage.
    rt().RunFrames(7);
    EXPECT_FALSE(marker.enableArrow);
    // A blocker on another layer and an unmasked hit both count as looking away.
    for (Vec3 away : {Vec3(0, 10, 0), Vec3(0, 0, -5), Vec3(5, 0, 0)}) {
        GazeAt(away);
        rt().Step();
        EXPECT_FLOAT_EQ(director->timer, 0.0f);
        EXPECT_FALSE(ProgressShown());
        EXPECT_TRUE(marker.enableArrow);
        GazeAt(Vec3(0, 0, 5));
        rt().RunFrames(7);
    }
    rt().Step();  // 8 frames = 1.0 s: still not
    EXPECT_FALSE(director->start);
    rt().Step();
    EXPECT_TRUE(director->start);
}

TEST_F(DirectorTest, WholeRideSendsStartAndEndOnceAndTheExitLoadsTheNextScene) {
    LoadRide();
    AddServiceClient();
    DwellOn("Stage1");
    ASSERT_TRUE(director->start);
    // While riding, gazing at anything changes nothing.
    GazeAt(Vec3(5, 0, 0));
    rt().RunFrames(8);
    EXPECT_FLOAT_EQ(director->timer, 0.0f);
    EXPECT_FALSE(ProgressShown());
    rt().RunFrames(8);  // the clip calls EndPart at 1.75 s
    ASSERT_FALSE(director->start);
    // The end of a stage schedules the candy emotion while another stage is still to come; after
    // the last one it must not be scheduled.
    EXPECT_TRUE(director->IsInvoking("StartInvokeCandyEmo"));

    DwellOn("Stage2");
    ASSERT_TRUE(director->start);
    EXPECT_EQ(director->partNumber, 2);
    rt().RunFrames(16);
    ASSERT_FALSE(director->start);
    EXPECT_FALSE(director->IsInvoking("StartInvokeCandyEmo")) << "no candy after the last stage";
    EXPECT_EQ(log_->Count("ControllCamera:End!"), 1u);
    EXPECT_EQ(Get<ride::Local_VR_UIpointer>("Marker").target.Get(), &Find("Exit"));
    // Type 39 is sent when the first stage starts and type 40 when the last one ends, so starting
    // Stage2 adds no second 39.
    EXPECT_EQ(EventsOfType(39), 1);
    EXPECT_EQ(EventsOfType(40), 1);
    const auto& list = events::ZelkorAPIEvents::Instance()->EventBatchList;
    bool sawManual = false, sawComplete = false;
    for (const auto& e : list) {
        // Plain assignment means the last event of a type decides; the counts of 1 above make that
        // the only one.
        if (e.eventType == 39) sawManual = e.params[0] == "Manual" && !e.params[1];
        if (e.eventType == 40) sawComplete = e.params[0] == "Complete" && !e.params[1];
    }
    EXPECT_TRUE(sawManual);
    EXPECT_TRUE(sawComplete);

    GazeAt(Vec3(-5, 0, 0));
    // The exit follows the same dwell rule as a stage: at exactly 1.0 s the ride is still active,
    // and the ninth frame loads the next scene.
    rt().RunFrames(8);
    EXPECT_EQ(rt().Scenes().ActiveSceneName(), "ride");
    rt().Step();
    EXPECT_EQ(rt().Scenes().ActiveSceneBuildIndex(), 1);
    EXPECT_NE(rt().FindObject("NextScene"), nullptr);
    EXPECT_EQ(log_->Count("ControllCamera:Begin!"), 1u);
    EXPECT_EQ(EventsOfType(39), 1);
}

TEST_F(DirectorTest, RestartReturnsToTheFirstStageAndTheStartEventComesAgain) {
    LoadRide();
    AddServiceClient();
    const Vec3 start = rig->GetTransform().Position();
    DwellOn("Stage1");
    // Two seconds take the stage past its EndPart, so a candy emotion is pending when Restart is
    // called. The lines below also move the rig, show the restart candy and set a guest playing,
    // giving Restart something to undo.
    rt().RunFrames(16);
    rig->GetTransform().SetPosition(Vec3(3, 4, 5));
    Find("RestartCandy").SetActive(true);
    Find("stealingGuy").GetComponent<engine::ClipPlayer>()->Play("stealing_guy");

    director->Restart();
    EXPECT_EQ(director->partNumber, 0);
    EXPECT_FALSE(director->start);
    EXPECT_FALSE(director->IsInvoking("StartInvokeCandyEmo"));
    // The rig must return to where it stood before the ride, not merely to the start of its clip.
    EXPECT_EQ(rig->GetTransform().Position(), start);
    EXPECT_TRUE(Find("Stage1").ActiveSelf());
    EXPECT_FALSE(Find("RestartCandy").ActiveSelf());
    EXPECT_FALSE(Find("stealingGuy").GetComponent<engine::ClipPlayer>()->IsPlaying());
    EXPECT_TRUE(Find("girl1").GetComponent<engine::ClipPlayer>()->IsPlaying("girl_1_idle0"));
    EXPECT_EQ(Get<ride::Local_VR_UIpointer>("Marker").target.Get(), &Find("Stage1"));

    DwellOn("Stage1");
    EXPECT_TRUE(director->start);
    // The start event belongs to the first stage, not to the scene load, so a ride begun again
    // after Restart sends it a second time.
    EXPECT_EQ(EventsOfType(39), 2);
    EXPECT_EQ(log_->Count("ControllCamera:Begin!"), 2u);
}

TEST_F(DirectorTest, CandyEmotionLoopsBetweenStagesAndAStageStartCancelsIt) {
    LoadRide();
    auto& candy = Get<engine::ParticleSystem>("CandyEmo");
    DwellOn("Stage1");
    rt().RunFrames(12);  // the clip reaches its EndPart at 1.75 s in the 13th frame
    ASSERT_TRUE(director->start);
    rt().Step();
    ASSERT_FALSE(director->start);
    // Seven frames after the stage's end are 0.875 s and show nothing; the eighth reaches one
    // second and emits the first symbol. The call staying scheduled after that is what makes it
    // loop.
    rt().RunFrames(7);
    EXPECT_EQ(candy.ParticleCount(), 0);
    rt().Step();  // one second after the stage ended
    EXPECT_EQ(candy.ParticleCount(), 1);
    EXPECT_TRUE(director->IsInvoking("StartInvokeCandyEmo"));

    // End the next stage, then start another before the first symbol is due.
    candy.Clear();
    // EndPart and StartAnimation are called directly to put no frame between them. The 12 frames
    // that follow, 1.5 s, are longer than the one-second wait but shorter than the 1.75 s at which
    // Stage2 would call EndPart itself.
    director->EndPart();
    director->StartAnimation("Stage2");
    rt().RunFrames(12);
    EXPECT_EQ(candy.ParticleCount(), 0);
    EXPECT_FALSE(director->IsInvoking("StartInvokeCandyEmo"));
}

TEST_F(DirectorTest, ASingleKeyObjectIsTheExit) {
    // With one entry the first key object is also the last, so its dwell loads the next scene
    // without playing a clip or logging a beginning.
    LoadRide(R"([{"object": 3}])");
    DwellOn("Stage1");
    EXPECT_EQ(rt().Scenes().ActiveSceneBuildIndex(), 1);
    EXPECT_FALSE(log_->Contains("Begin!"));
}

TEST_F(DirectorTest, MissingKeyObjectListIsReportedOnce) {
    LoadRide("[]");
    GazeAt(Vec3(0, 0, 5));
    // 30 frames are 3.75 s, several times the dwell limit, so a message tied to each frame or each
    // dwell would be counted more than once.
    rt().RunFrames(30);
    EXPECT_EQ(log_->Count("keyObjs is empty"), 1u);
    EXPECT_FALSE(director->start);
    EXPECT_EQ(rt().Scenes().ActiveSceneBuildIndex(), 0);
}

TEST_F(DirectorTest, AnEmptyKeyObjectEntryIsReportedOnce) {
    // The empty entry stays the current one. Gazing at the exit for 2.5 s therefore has no effect,
    // as its turn never comes.
    LoadRide(R"([null, {"object": 5}])");
    GazeAt(Vec3(-5, 0, 0));
    rt().RunFrames(20);
    EXPECT_EQ(log_->Count("keyObjs entry 0 is empty"), 1u);
    EXPECT_EQ(rt().Scenes().ActiveSceneBuildIndex(), 0) << "the exit is not reached past it";
}

TEST_F(DirectorTest, KeyObjectWithoutAStageClipIsReportedOnceAndSkipped) {
    LoadRide();
    // Renamed after loading, so the object no longer matches a clip although the Stage1 clip still
    // exists.
    Find("Stage1").SetName("NoSuchClip");
    DwellOn("NoSuchClip");
    EXPECT_EQ(log_->Count("no stage clip named 'NoSuchClip'"), 1u);
    EXPECT_FALSE(director->start) << "the ride carries on with the next key object";
    // The part number moves on even though no stage runs, which is what makes Stage2 the next key
    // object.
    EXPECT_EQ(director->partNumber, 1);
    DwellOn("Stage2");
    EXPECT_TRUE(director->start);
}

TEST_F(DirectorTest, WaspAnimatorFollowsTheFieldsEveryFrameAlsoWhileRiding) {
    LoadRide();
    auto& wasp = Get<engine::Animator>("Wasp");
    DwellOn("Stage1");
    ASSERT_TRUE(director->start);
    // The fields are set directly here, in place of an animation; one step must copy them to the
    // animator's parameters even while a stage is playing.
    director->waspFlySpeed = 2.5f;
    director->waspWalkSpeed = -1.0f;
    director->waspDirection = 0.25f;
    rt().Step();
    EXPECT_FLOAT_EQ(wasp.GetFloat("FlySpeed"), 2.5f);
    EXPECT_FLOAT_EQ(wasp.GetFloat("WalkSpeed"), -1.0f);
    EXPECT_FLOAT_EQ(wasp.GetFloat("Direction"), 0.25f);
}

TEST_F(DirectorTest, StartUpSetsLayersPosesAndHidesTheNewText) {
    LoadRide();
    // Created before the first step, because the director looks for it while starting up in that
    // frame.
    SceneObject& text = rt().CreateObject("New Text", &rig->GetTransform());
    rt().Step();
    EXPECT_FALSE(text.ActiveSelf());
    // The layerMask list [0, 8] holds layer numbers, which turn into bits 0 and 8 of the camera's
    // mask, a value of 257.
    EXPECT_EQ(Get<engine::Camera>("UICam").cullingMask.value, (1u << 0) | (1u << 8));
    EXPECT_TRUE(
        Find("guyWithStick").GetComponent<engine::ClipPlayer>()->IsPlaying("guy_with_stick"));
    auto* girl = Find("sittingGirl").GetComponent<engine::ClipPlayer>();
    EXPECT_TRUE(girl->IsPlaying("girl_sit"));
    // The sitting girl's first clip plays with one more queued behind it.
    EXPECT_EQ(girl->QueuedCount(), 1u);
    EXPECT_EQ(rt().App().TargetFrameRate(), -1);
}

// One expectation of the cue table. A cue that moves several guests has a row for each of them and
// is called again for every row.
struct CueCase {
    const char* cue;
    const char* object;
    const char* clip;  // playing after the cue
    bool alongside;    // the object's earlier clip keeps playing
};

TEST_F(DirectorTest, CueTablePlaysTheNamedClips) {
    const CueCase cases[] = {
        {"ScareGuyWithStick", "guyWithStick", "falling_guy_with_stick", true},
        {"PetardsBlow", "petardGuy", "blow_up_petard", true},
        {"PetardsBlow", "petardGuy1", "blow_up_petard 1", true},
        {"PetardsToIdle", "petardGuy1", "petard_idle1", true},
        {"SittingGirl", "sittingGirl", "girl_sit_react", true},
        {"SittingGirl_Nuts", "sittingGirl_Nuts", "girl_sit_react_nuts", true},
        {"PaperAttack", "guyWithPaper", "guy_with_paper", false},
        {"RunGuyRun", "runningGuy", "running_guy_full", false},
        {"ScareFirstGirl", "girl1", "girl_1", false},
        {"GoPaperGirl", "paperGirl", "girl_with_paper", false},
        {"PaperGirlIdle", "paperGirl", "girl_with_paper_idle", false},
        {"GuyStealCandy", "stealingGuy", "stealing_guy", false},
        {"GrabCandy", "staticCandy", "CandyGrab", false},
        {"StolenCandy", "stolenCandy", "CandyGrab", false},
        {"FlyCandy", "flyingCandy", "CandyFly", false},
        {"PartyHornAttack", "partyHorn", "party_horn_action", false},
        {"StartTrap", "comingGuy1", "coming_guy_1", false},
        {"StartTrap", "comingGuy2", "coming_guy_2", false},
        {"ComingGuysAway", "comingGuy2", "coming_guy_2_part2", false},
    };
    LoadRide();
    for (const CueCase& c : cases) {
        SCOPED_TRACE(c.cue);
        auto* player = Find(c.object).GetComponent<engine::ClipPlayer>();
        // This clip is not the expected one in any row, so it shows whether the cue replaced what
        // was playing or added its clip beside it.
        player->Play("paper_guy_stand");
        ASSERT_TRUE(director->Call(c.cue));
        EXPECT_TRUE(player->IsPlaying(c.clip));
        EXPECT_EQ(player->IsPlaying("paper_guy_stand"), c.alongside);
    }
    // Queues and stops.
    auto* konfeti = Find("konfetiGuy").GetComponent<engine::ClipPlayer>();
    konfeti->Play("paper_guy_stand");
    // Dancing is queued behind the current clip rather than cutting it off, while the stop cue has
    // to clear both the playing clip and the queue, or the dance would still begin.
    director->Call("KonfetiGuyDance");
    EXPECT_EQ(konfeti->QueuedCount(), 1u);
    director->Call("KonfetiGuyStopDance");
    EXPECT_FALSE(konfeti->IsPlaying());
    EXPECT_EQ(konfeti->QueuedCount(), 0u);
    director->Call("ScareFirstGirl");
    EXPECT_EQ(Find("girl1").GetComponent<engine::ClipPlayer>()->QueuedCount(), 1u);
    director->Call("RestartCandy");
    EXPECT_TRUE(Find("RestartCandy").ActiveSelf());
    // Checked before the cue as well, to show that the Konfeti cue itself sets the shared flag.
    EXPECT_FALSE(ride::konfetiController::Shared(rt()).canKonfeti);
    director->Call("Konfeti");
    EXPECT_TRUE(ride::konfetiController::Shared(rt()).canKonfeti);
}

TEST_F(DirectorTest, AngryEmotionLinesUpThreeSymbolsAndAPuff) {
    LoadRide();
    // No frame is run afterwards, so the three symbols and the puff must be emitted during the
    // call itself.
    director->ShowAngryEmo();
    EXPECT_EQ(Get<engine::ParticleSystem>("AngryEmo").ParticleCount(), 3);
    EXPECT_EQ(Get<engine::ParticleSystem>("Cloud").ParticleCount(), 1);
}

TEST(DirectorEight, FigureEightAdvancesThePhaseAndClampsTheAmplitude) {
    struct Case {
        float amplitude, speed, dt;
        float period;  // after one call
        float clampedAmplitude;
    };
    // The phase grows by speed * dt and wraps at 1, so 1.25 becomes 0.25, and a dt of 0 leaves it
    // alone. The amplitude is held between 0 and 10000, which the last two rows exceed at either
    // end.
    const Case cases[] = {
        {0.3f, 1.7f, 0.0f, 0.0f, 0.3f},
        {1.0f, 1.0f, 0.25f, 0.25f, 1.0f},
        {1.0f, 1.0f, 1.25f, 0.25f, 1.0f},
        {-2.0f, 1.0f, 0.125f, 0.125f, 0.0f},
        {20000.0f, 1.0f, 0.125f, 0.125f, 10000.0f},
    };
    for (const Case& c : cases) {
        // Made without a scene or runtime, so CalculateEight has to manage with the object's own
        // fields.
        ControllCamera d;
        d.shakeAmplitude = c.amplitude;
        d.shakeSpeed = c.speed;
        Vec3 v = d.CalculateEight(c.dt);
        EXPECT_NEAR(d.period, c.period, 1e-6f);
        EXPECT_FLOAT_EQ(d.shakeAmplitude, c.clampedAmplitude);
        const float a = c.clampedAmplitude;
        // x swings once per phase and y twice, which draws the eight, with x twice as wide. The
        // phase is advanced before it is used: amplitude 1 and phase 0.25 give x = 2 and y = 0,
        // and phase 0.125 at that amplitude would give about 1.41 and 1.
        EXPECT_NEAR(v.x, 2 * a * std::sin(6.2831855f * d.period), 1e-3f);
        EXPECT_NEAR(v.y, a * std::sin(12.566371f * d.period), 1e-3f);
        EXPECT_EQ(v.z, 0.0f);
    }
}

}  // namespace
