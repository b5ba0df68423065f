/*
 * Holds the state and entry points of the component that runs the ride part by part. Gaze progress
 * lives in partNumber, timer and keyObjs, while the public cue methods act on the characters and
 * props referenced below them. Other components call in as well: HiveSound finds this one at
 * creation and calls ShowAngryEmo after the hive's buzz. The lights and colours are declared as
 * Sequences, so they can spread their work over several frames.
 */
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/canvas/UiImage.h"
#include "engine/core/Component.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Sequence.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeBuilder.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"

namespace ride {

// Forward declarations are enough here because both classes are held only through Ref; code that
// calls their members needs the full headers.
class FanRotate;
class Local_VR_UIpointer;

// The stage machine of the ride: gaze at the current key object for more than a second to
// start its stage clip on the rig; the clip calls the cues and ends with EndPart.
class ControllCamera : public engine::Component {
  public:
    // In seconds, the same unit as timer, so the two compare without conversion.
    static constexpr float kDwellSeconds = 1.0f;
    static constexpr float kGazeDistance = 10000.0f;
    static constexpr float kPartyIntensity = 0.4f;

    static void Describe(engine::TypeBuilder<ControllCamera>& t);

    void OnFirstRun() override;
    void OnUpdate() override;

    void StartAnimation(std::string animName);
    void EndPart();
    void Restart();
    void SetCorrectLayers();
    engine::Vec3 CalculateEight(float deltaTime);

    // Called from HiveSound::IdleHive, so it has to stay public.
    void ShowAngryEmo();
    void ShowCandyEmo();
    void StartInvokeCandyEmo();

    void PartyLightOn();
    void PartyLightOff();
    // The target is taken by value, so a coroutine body keeps its own copy after the caller's
    // argument is gone.
    engine::Sequence PartyLightIntesity(float target);
    engine::Sequence PartyColorChange();

    // Cues of the stage clips.
    void ScareGuyWithStick();
    void PetardsBlow();
    void PetardsToIdle();
    void SittingGirl();
    void SittingGirl_Nuts();
    void PaperAttack();
    void RunGuyRun();
    void ScareFirstGirl();
    void GoPaperGirl();
    void PaperGirlIdle();
    void RestartFanRotate();
    void GuyStealCandy();
    void GrabCandy();
    void StolenCandy();
    void FlyCandy();
    void PartyHornAttack();
    void RestartCandy();
    void StartTrap();
    void ComingGuysAway();
    void KonfetiGuyDance();
    void KonfetiGuyStopDance();
    void Konfeti();

    using ObjectRef = engine::Ref<engine::SceneObject>;

    engine::Ref<engine::Transform> UICam;
    engine::Vec3 startPos{0.0f};
    engine::Quat startRot = engine::Math::Identity();
    bool start = false;
    engine::LayerMask startMask;
    int partNumber = 0;
    float timer = 0.0f;  // seconds
    std::vector<ObjectRef> keyObjs;
    // FanRotate::ResetRotation clears only the added turn; the wings show their starting angles
    // again at the fan's next update.
    engine::Ref<FanRotate> fan;
    float shakeAmplitude = 0.3f;
    float shakeSpeed = 1.7f;
    float period = 0.0f;
    // These references start empty and need a test before use.
    ObjectRef guyWithStick, guyWithPaper, runningGuy, stealingGuy, comingGuy1, comingGuy2,
        konfetiGuy, sittingGirl, girl1, sittingGirl_Nuts, paperGirl, petardGuy, petardGuy1;
    ObjectRef flyingCandy, staticCandy, stolenCandy;
    ObjectRef partyHorn;
    ObjectRef restartObject;
    engine::Ref<engine::UiImage> progressBar;
    // Setting a target does not show the hint by itself: it also needs enableArrow to be true and
    // the target to be nearer than its maxDistance.
    engine::Ref<Local_VR_UIpointer> helper;
    engine::Ref<engine::Animator> waspAnimator;
    float waspFlySpeed = 0.0f;
    float waspWalkSpeed = 0.0f;
    float waspDirection = 0.0f;
    std::vector<engine::Ref<engine::Camera>> cameras;
    engine::LayerMask layerMask;
    engine::Ref<engine::ParticleSystem> cloud;
    engine::Ref<engine::ParticleSystem> angryEmotion;
    engine::Ref<engine::ParticleSystem> candyEmotion;
    float startAmbientIntensity = 0.0f;
    std::vector<engine::Color> partyColors;
    engine::Ref<engine::Light> DirectionLight;

  private:
    enum class ClipOp { kPlay, kQueue, kPlayNow, kStop };
    // The clip name defaults to empty, so an operation that needs no name can leave it out.
    void Clip(const ObjectRef& who, const char* field, ClipOp op, const std::string& clip = {});
    void GazeStep();
    void SetHelperTarget(int index);
    void SetHelperArrow(bool on);
    void DeactivateNewText();
    void StartFade();
    void SendUsageEvent(int eventType, const char* parameter);
    bool KeyObjectsUsable();
    void ReportOnce(const std::string& key, const std::string& text);

    // A set holds each key once, so inserting a key that is already there changes nothing and a
    // repeated report can be told from a first one.
    std::unordered_set<std::string> reported_;
};

}  // namespace ride
