/*
 * Runs a ride as a chain of stages started by gaze. While no stage plays, a ray from the UI camera
 * has to stay on the current key object for the dwell time; this starts the rig clip named after
 * that object, and EndPart reopens the gaze for the next one. The last key object loads the
 * following scene instead. The start flag, partNumber and timer carry the state between these
 * steps, and Restart resets them. The other methods are mostly small cues, registered by name, for
 * character clips, lights and emotions.
 */
#include "ride/ControllCamera.h"

#include <cmath>

#include "engine/anim/ClipPlayer.h"
#include "engine/core/Application.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Waits.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderSettings.h"
#include "events/ZelkorAPIEvents.h"
#include "ride/FadeScript.h"
#include "ride/FanRotate.h"
#include "ride/Local_VR_UIpointer.h"
#include "ride/ParticleController.h"
#include "ride/SoundsController.h"
#include "ride/SpotLightControll.h"
#include "ride/WhiteSphere.h"
#include "ride/konfetiController.h"
#include "service/ZelkorAPI.h"
#include "service/ZelkorAPIDebug.h"
#include "wire/EventType.h"

namespace ride {

void ControllCamera::Describe(engine::TypeBuilder<ControllCamera>& t) {
    using C = ControllCamera;
    t.Field("UICam", &C::UICam);
    t.Field("startPos", &C::startPos);
    t.Field("startRot", &C::startRot);
    t.Field("start", &C::start);
    t.Field("startMask", &C::startMask);
    t.Field("partNumber", &C::partNumber);
    t.Field("timer", &C::timer);
    t.Field("keyObjs", &C::keyObjs);
    t.Field("fan", &C::fan);
    t.Field("shakeAmplitude", &C::shakeAmplitude);
    t.Field("shakeSpeed", &C::shakeSpeed);
    t.Field("period", &C::period);
    t.Field("guyWithStick", &C::guyWithStick);
    t.Field("guyWithPaper", &C::guyWithPaper);
    t.Field("runningGuy", &C::runningGuy);
    t.Field("stealingGuy", &C::stealingGuy);
    t.Field("comingGuy1", &C::comingGuy1);
    t.Field("comingGuy2", &C::comingGuy2);
    t.Field("konfetiGuy", &C::konfetiGuy);
    t.Field("sittingGirl", &C::sittingGirl);
    t.Field("girl1", &C::girl1);
    t.Field("sittingGirl_Nuts", &C::sittingGirl_Nuts);
    t.Field("paperGirl", &C::paperGirl);
    t.Field("petardGuy", &C::petardGuy);
    t.Field("petardGuy1", &C::petardGuy1);
    t.Field("flyingCandy", &C::flyingCandy);
    t.Field("staticCandy", &C::staticCandy);
    t.Field("stolenCandy", &C::stolenCandy);
    t.Field("partyHorn", &C::partyHorn);
    t.Field("restartObject", &C::restartObject);
    t.Field("progressBar", &C::progressBar);
    t.Field("helper", &C::helper);
    t.Field("waspAnimator", &C::waspAnimator);
    t.Field("waspFlySpeed", &C::waspFlySpeed);
    t.Field("waspWalkSpeed", &C::waspWalkSpeed);
    t.Field("waspDirection", &C::waspDirection);
    t.Field("cameras", &C::cameras);
    t.Field("layerMask", &C::layerMask);
    t.Field("cloud", &C::cloud);
    t.Field("angryEmotion", &C::angryEmotion);
    t.Field("candyEmotion", &C::candyEmotion);
    t.Field("startAmbientIntensity", &C::startAmbientIntensity);
    t.Field("partyColors", &C::partyColors);
    t.Field("DirectionLight", &C::DirectionLight);

    // Invoke, CancelInvoke and StartSequence below refer to some of these methods by the same
    // strings, so a renamed entry has to be changed there too.
    t.Method("StartAnimation", &C::StartAnimation);
    t.Method("EndPart", &C::EndPart);
    t.Method("Restart", &C::Restart);
    t.Method("SetCorrectLayers", &C::SetCorrectLayers);
    t.Method("CalculateEight", &C::CalculateEight);
    t.Method("ShowAngryEmo", &C::ShowAngryEmo);
    t.Method("ShowCandyEmo", &C::ShowCandyEmo);
    t.Method("StartInvokeCandyEmo", &C::StartInvokeCandyEmo);
    t.Method("PartyLightOn", &C::PartyLightOn);
    t.Method("PartyLightOff", &C::PartyLightOff);
    t.Method("PartyLightIntesity", &C::PartyLightIntesity);
    t.Method("PartyColorChange", &C::PartyColorChange);
    t.Method("ScareGuyWithStick", &C::ScareGuyWithStick);
    t.Method("PetardsBlow", &C::PetardsBlow);
    t.Method("PetardsToIdle", &C::PetardsToIdle);
    t.Method("SittingGirl", &C::SittingGirl);
    t.Method("SittingGirl_Nuts", &C::SittingGirl_Nuts);
    t.Method("PaperAttack", &C::PaperAttack);
    t.Method("RunGuyRun", &C::RunGuyRun);
    t.Method("ScareFirstGirl", &C::ScareFirstGirl);
    t.Method("GoPaperGirl", &C::GoPaperGirl);
    t.Method("PaperGirlIdle", &C::PaperGirlIdle);
    t.Method("RestartFanRotate", &C::RestartFanRotate);
    t.Method("GuyStealCandy", &C::GuyStealCandy);
    t.Method("GrabCandy", &C::GrabCandy);
    t.Method("StolenCandy", &C::StolenCandy);
    t.Method("FlyCandy", &C::FlyCandy);
    t.Method("PartyHornAttack", &C::PartyHornAttack);
    t.Method("RestartCandy", &C::RestartCandy);
    t.Method("StartTrap", &C::StartTrap);
    t.Method("ComingGuysAway", &C::ComingGuysAway);
    t.Method("KonfetiGuyDance", &C::KonfetiGuyDance);
    t.Method("KonfetiGuyStopDance", &C::KonfetiGuyStopDance);
    t.Method("Konfeti", &C::Konfeti);
}

// ---- helpers -------------------------------------------------------------------------------

void ControllCamera::ReportOnce(const std::string& key, const std::string& text) {
    // The insert fails for a key already in the set, which keeps per-frame callers such as
    // GazeStep from flooding the log. Restart does not clear the set.
    if (!reported_.insert(key).second) return;
    GetRuntime().GetLog().Error("ControllCamera on '" + Owner().Name() + "': " + text);
}

void ControllCamera::Clip(const ObjectRef& who, const char* field, ClipOp op,
                          const std::string& clip) {
    engine::ClipPlayer* player = who ? who->GetComponent<engine::ClipPlayer>() : nullptr;
    if (!player) {
        // The key holds just the field name, so several cues on one actor share a single message.
        ReportOnce(std::string("clip:") + field, std::string(field) +
                                                     (who ? " has no clip player" : " is not set") +
                                                     "; its cues do nothing");
        return;
    }
    switch (op) {
        case ClipOp::kPlay:
            // The result of Play is dropped here. StartAnimation calls its player directly because
            // it needs to know whether the clip started.
            player->Play(clip);
            break;
        case ClipOp::kQueue:
            player->Queue(clip);
            break;
        case ClipOp::kPlayNow:
            player->PlayNow(clip);
            break;
        case ClipOp::kStop:
            player->Stop();
            break;
    }
}

bool ControllCamera::KeyObjectsUsable() {
    if (keyObjs.empty()) {
        ReportOnce("keyObjs", "keyObjs is empty; the ride has no stages and no exit");
        return false;
    }
    return true;
}

void ControllCamera::SetHelperTarget(int index) {
    // An index outside the list leaves the helper on its previous target.
    if (!helper || index < 0 || index >= static_cast<int>(keyObjs.size())) return;
    helper->target = keyObjs[index];
}

void ControllCamera::SetHelperArrow(bool on) {
    if (helper) helper->enableArrow = on;
}

void ControllCamera::DeactivateNewText() {
    if (engine::SceneObject* text = Owner().Find("New Text")) text->SetActive(false);
}

void ControllCamera::StartFade() {
    auto* fade = GetComponent<FadeScript>();
    if (!fade) {
        ReportOnce("fade", "the rig has no FadeScript; the view is not cleared");
        return;
    }
    StartSequence(fade->FadeOut());
}

void ControllCamera::SendUsageEvent(int eventType, const char* parameter) {
    // Having no service client is accepted silently; a client without a tracker is reported,
    // because events are then expected but cannot be sent.
    if (!service::ZelkorAPI::Instance()) return;
    events::ZelkorAPIEvents* tracker = events::ZelkorAPIEvents::Instance();
    if (!tracker) {
        ReportOnce("tracker", "the service client has no usage-event tracker; events are lost");
        return;
    }
    tracker->SendCustomEvent(eventType, events::ZelkorAPIEvents::Params{std::string(parameter)},
                             "");
}

// ---- start-up and the gaze step ------------------------------------------------------------

void ControllCamera::OnFirstRun() {
    GetRuntime().App().SetTargetFrameRate(-1);
    SetCorrectLayers();
    partNumber = 0;
    timer = 0.0f;
    start = false;
    // Restart returns the rig to this pose, so it has to be recorded before a stage clip moves the
    // rig.
    startPos = GetTransform().Position();
    startRot = GetTransform().Rotation();
    Clip(guyWithStick, "guyWithStick", ClipOp::kPlay, "guy_with_stick");
    Clip(runningGuy, "runningGuy", ClipOp::kPlay, "running_guy_stand");
    Clip(sittingGirl, "sittingGirl", ClipOp::kPlay, "girl_sit");
    // Queued after Play so that the idle clip follows the sitting clip; the order of the two calls
    // matters.
    Clip(sittingGirl, "sittingGirl", ClipOp::kQueue, "girl_sit_idle");
    Clip(sittingGirl_Nuts, "sittingGirl_Nuts", ClipOp::kPlay, "girl_sit_nuts");
    Clip(sittingGirl_Nuts, "sittingGirl_Nuts", ClipOp::kQueue, "girl_sit_idle_nuts");
    if (KeyObjectsUsable()) SetHelperTarget(0);
    DeactivateNewText();
    StartFade();
}

void ControllCamera::OnUpdate() {
    // The gaze rests while a stage runs, but the wasp's animator values are still sent, so changes
    // to those fields during a stage take effect.
    if (!start) GazeStep();
    if (waspAnimator) {
        waspAnimator->SetFloat("Direction", waspDirection);
        waspAnimator->SetFloat("FlySpeed", waspFlySpeed);
        waspAnimator->SetFloat("WalkSpeed", waspWalkSpeed);
    }
}

void ControllCamera::GazeStep() {
    if (!KeyObjectsUsable()) return;
    if (!UICam) {
        ReportOnce("UICam", "UICam is not set; the gaze cannot start a stage");
        return;
    }
    const int last = static_cast<int>(keyObjs.size()) - 1;
    // partNumber is also a registered field, so it may hold a value outside the list. With three
    // key objects, 5 becomes 2 and -1 becomes 2 as well.
    if (partNumber < 0 || partNumber > last) partNumber = last < 0 ? 0 : last;

    // The ray follows the camera's local +Z axis turned into world space.
    engine::Ray ray{UICam->Position(), UICam->TransformDirection(engine::Vec3(0.0f, 0.0f, 1.0f))};
    engine::RaycastHit hit;
    const bool hitSomething =
        GetRuntime().Get<engine::Physics>().CastRay(ray, hit, kGazeDistance, startMask);
    engine::SceneObject* key = keyObjs[partNumber].Get();
    if (!key)
        ReportOnce(
            "key:" + std::to_string(partNumber),
            "keyObjs entry " + std::to_string(partNumber) + " is empty; the gaze cannot start it");
    // Owners are compared directly, so a collider on a child of the key object does not count as a
    // hit.
    if (hitSomething && hit.collider && key && &hit.collider->Owner() == key) {
        SetHelperArrow(false);
        timer += GetRuntime().GetTime().deltaTime;
        // The time must be gathered without a break, since a single frame off the object resets
        // the timer in the else branch.
        if (timer > kDwellSeconds) {
            // The object stays off once its dwell is complete; Restart turns the key objects on
            // again.
            key->SetActive(false);
            // With four key objects, indexes 0 to 2 start stages and index 3 is the exit to the
            // next scene. Index 0 also reports the start of the ride.
            if (partNumber < last) {
                if (partNumber == 0) {
                    service::ZelkorAPIDebug::LogMessage(*this, "Begin!");
                    SendUsageEvent(static_cast<int>(wire::EventType::AttractionStart), "Manual");
                }
                // The object's name doubles as the clip name, so renaming a key object in the
                // scene also requires a rig clip of the new name.
                StartAnimation(key->Name());
            } else {
                engine::SceneManager& scenes = GetRuntime().Scenes();
                scenes.LoadScene(scenes.ActiveSceneBuildIndex() + 1);
            }
        }
    } else {
        timer = 0.0f;
        SetHelperArrow(true);
    }
    if (progressBar) {
        // Runs after the stage logic: StartAnimation has already zeroed the timer, so the bar
        // disappears in the same frame the stage begins. The fill amount is the timer in seconds,
        // so 0.4 s gives 0.4.
        if (timer <= 0.0f) {
            progressBar->Owner().SetActive(false);
        } else {
            progressBar->Owner().SetActive(true);
            progressBar->SetFillAmount(timer);
        }
    }
}

// ---- stages ----------------------------------------------------------------------------------

void ControllCamera::StartAnimation(std::string animName) {
    // Set before the clip is tried, because the skip path below calls EndPart, which clears it.
    // Setting it afterwards would leave the gaze shut with no stage running.
    start = true;
    // From here on partNumber means the next key object, which is what the helper points at and
    // what EndPart tests.
    ++partNumber;
    SetHelperTarget(partNumber);
    timer = 0.0f;
    auto* player = GetComponent<engine::ClipPlayer>();
    const bool playing = player && player->Play(animName);
    // Ends the candy emotion loop for the length of the stage. It must come before the skip path,
    // where EndPart may schedule the loop again and a later cancel would remove it.
    CancelInvoke("StartInvokeCandyEmo");
    if (!playing) {
        // Without its clip the stage would never end; skip it so the ride carries on.
        ReportOnce("stage:" + animName,
                   "no stage clip named '" + animName + "' on the rig; the stage is skipped");
        EndPart();
    }
}

void ControllCamera::EndPart() {
    start = false;
    const int last = static_cast<int>(keyObjs.size()) - 1;
    // With four key objects, the first stage leaves partNumber at 1 and the candy loop is
    // scheduled. The third leaves it at 3, which equals last, so the end of the ride is reported
    // while the exit object still waits for a gaze.
    if (partNumber < last) {
        Invoke("StartInvokeCandyEmo", 1.0f);
    } else {
        service::ZelkorAPIDebug::LogMessage(*this, "End!");
        SendUsageEvent(static_cast<int>(wire::EventType::AttractionEnd), "Complete");
    }
}

void ControllCamera::Restart() {
    StartFade();
    // The candy loop reschedules itself, so without this cancel it would run on into the new
    // round.
    CancelInvoke("StartInvokeCandyEmo");
    SetCorrectLayers();
    GetTransform().SetPosition(startPos);
    GetTransform().SetRotation(startRot);
    Clip(guyWithStick, "guyWithStick", ClipOp::kPlay, "guy_with_stick");
    Clip(sittingGirl, "sittingGirl", ClipOp::kPlay, "girl_sit");
    Clip(girl1, "girl1", ClipOp::kPlay, "girl_1_idle0");
    Clip(sittingGirl, "sittingGirl", ClipOp::kQueue, "girl_sit_idle");
    Clip(sittingGirl_Nuts, "sittingGirl_Nuts", ClipOp::kPlay, "girl_sit_nuts");
    Clip(sittingGirl_Nuts, "sittingGirl_Nuts", ClipOp::kQueue, "girl_sit_idle_nuts");
    Clip(runningGuy, "runningGuy", ClipOp::kPlay, "running_guy_stand");
    Clip(guyWithPaper, "guyWithPaper", ClipOp::kPlay, "paper_guy_stand");
    Clip(stealingGuy, "stealingGuy", ClipOp::kStop);
    // Hides the object that RestartCandy shows.
    if (restartObject) restartObject->SetActive(false);
    if (auto* sounds = GetComponent<SoundsController>()) sounds->Crunch();
    DeactivateNewText();
    partNumber = 0;
    timer = 0.0f;
    start = false;
    // Undoes the deactivation done by GazeStep; an object left off could not be gazed at in the
    // next round. Empty entries are skipped.
    for (auto& k : keyObjs)
        if (k) k->SetActive(true);
    if (auto* sphere = GetComponent<WhiteSphere>()) sphere->OffSphere();
    SetHelperTarget(0);
}

void ControllCamera::SetCorrectLayers() {
    for (auto& cam : cameras)
        if (cam) cam->cullingMask = layerMask;
}

engine::Vec3 ControllCamera::CalculateEight(float deltaTime) {
    // The phase advances with time and fmod drops whole turns: 0.9 plus a step of 0.3 gives 0.2.
    // The method changes period, so calling it twice in a frame moves the shake on twice.
    period = std::fmod(period + shakeSpeed * deltaTime, 1.0f);
    // The clamped value is written back to the field, so a negative amplitude becomes 0 for later
    // calls too.
    shakeAmplitude = engine::Math::Clamp(shakeAmplitude, 0.0f, 10000.0f);
    const float a = shakeAmplitude;
    // The constants are 2π and 4π: y swings twice per turn of x, which draws a lying figure eight.
    // With amplitude 1, phase 0.125 gives about (1.41, 1) and phase 0.25 gives (2, 0). The offset
    // is returned, not applied to the rig.
    return engine::Vec3(2.0f * a * std::sin(6.2831855f * period), a * std::sin(12.566371f * period),
                        0.0f);
}

// ---- emotions ---------------------------------------------------------------------------------

void ControllCamera::ShowAngryEmo() {
    if (auto* particles = GetComponent<ParticleController>())
        particles->SetParticlePosition(angryEmotion.Get(), 3);
    if (cloud) cloud->Emit(1);
}

void ControllCamera::ShowCandyEmo() {
    if (candyEmotion) candyEmotion->Emit(1);
}

void ControllCamera::StartInvokeCandyEmo() {
    ShowCandyEmo();
    // Schedules itself again after a random 4 to 7 seconds, and so repeats until StartAnimation or
    // Restart cancels it.
    Invoke("StartInvokeCandyEmo", GetRuntime().GetRandom().Range(4.0f, 7.0f));
}

// ---- party lights -------------------------------------------------------------------------

void ControllCamera::PartyLightOn() {
    // Read before the fade starts, since PartyLightOff fades back to this value. Without a light
    // it is 0.
    startAmbientIntensity = DirectionLight ? DirectionLight->Intensity() : 0.0f;
    StartSequence("PartyLightIntesity", engine::CallArg(kPartyIntensity));
    SpotLightControll::Shared(GetRuntime()).changeColor = true;
}

void ControllCamera::PartyLightOff() {
    SpotLightControll::Shared(GetRuntime()).changeColor = false;
    StartSequence("PartyLightIntesity", engine::CallArg(startAmbientIntensity));
}

engine::Sequence ControllCamera::PartyLightIntesity(float target) {
    // A local copy keeps the fade on the light it started with if the field is reassigned. It is
    // tested again after the wait because the light may be gone by then.
    engine::Ref<engine::Light> light = DirectionLight;
    engine::Runtime& runtime = GetRuntime();
    float elapsed = 0.0f;
    const float from = light ? light->Intensity() : 0.0f;
    while (elapsed <= 0.5f) {
        co_await engine::EndOfFrame{};
        // The weight grows to 1 over half a second: fading from 1 to 3, an elapsed time of 0.25 s
        // gives weight 0.5 and intensity 2.
        if (light) light->SetIntensity(from + (target - from) * std::min(1.0f, 2.0f * elapsed));
        elapsed += runtime.GetTime().deltaTime;
    }
}

engine::Sequence ControllCamera::PartyColorChange() {
    // An empty list would leave no valid index to draw below, so the sequence ends before its
    // loop.
    if (partyColors.empty()) {
        ReportOnce("partyColors", "partyColors is empty; the ambient colour stays");
        co_return;
    }
    engine::Runtime& runtime = GetRuntime();
    for (;;) {
        const int k = runtime.GetRandom().Range(0, static_cast<int>(partyColors.size()));
        runtime.Get<engine::RenderSettings>().SetAmbientSkyColor(partyColors[k]);
        // The loop has no exit of its own, so this wait is what hands control back to the engine
        // between colours. The same colour may be drawn twice in a row.
        co_await engine::Seconds{0.3f};
    }
}

// ---- cue table ----------------------------------------------------------------------------

void ControllCamera::ScareGuyWithStick() {
    Clip(guyWithStick, "guyWithStick", ClipOp::kPlayNow, "falling_guy_with_stick");
}
void ControllCamera::PetardsBlow() {
    Clip(petardGuy, "petardGuy", ClipOp::kPlayNow, "blow_up_petard");
    // The two petard actors use differently named clips, and the space before the 1 is part of the
    // name here, unlike in petard_idle1.
    Clip(petardGuy1, "petardGuy1", ClipOp::kPlayNow, "blow_up_petard 1");
}
void ControllCamera::PetardsToIdle() {
    Clip(petardGuy, "petardGuy", ClipOp::kPlayNow, "petard_idle");
    Clip(petardGuy1, "petardGuy1", ClipOp::kPlayNow, "petard_idle1");
}
void ControllCamera::SittingGirl() {
    Clip(sittingGirl, "sittingGirl", ClipOp::kPlayNow, "girl_sit_react");
}
void ControllCamera::SittingGirl_Nuts() {
    Clip(sittingGirl_Nuts, "sittingGirl_Nuts", ClipOp::kPlayNow, "girl_sit_react_nuts");
}
void ControllCamera::PaperAttack() {
    Clip(guyWithPaper, "guyWithPaper", ClipOp::kPlay, "guy_with_paper");
}
void ControllCamera::RunGuyRun() {
    Clip(runningGuy, "runningGuy", ClipOp::kPlay, "running_guy_full");
}
void ControllCamera::ScareFirstGirl() {
    Clip(girl1, "girl1", ClipOp::kPlay, "girl_1");
    Clip(girl1, "girl1", ClipOp::kQueue, "girl_1_idle");
}
void ControllCamera::GoPaperGirl() {
    Clip(paperGirl, "paperGirl", ClipOp::kPlay, "girl_with_paper");
}
void ControllCamera::PaperGirlIdle() {
    Clip(paperGirl, "paperGirl", ClipOp::kPlay, "girl_with_paper_idle");
}
void ControllCamera::RestartFanRotate() {
    // An unset fan is skipped without a report, unlike the clip cues.
    if (fan) fan->ResetRotation();
}
void ControllCamera::GuyStealCandy() {
    Clip(stealingGuy, "stealingGuy", ClipOp::kPlay, "stealing_guy");
    Clip(stealingGuy, "stealingGuy", ClipOp::kQueue, "stealing_guy_idle");
}
void ControllCamera::GrabCandy() { Clip(staticCandy, "staticCandy", ClipOp::kPlay, "CandyGrab"); }
// Uses the same clip name as GrabCandy but on a different object, which needs its own clip player.
void ControllCamera::StolenCandy() { Clip(stolenCandy, "stolenCandy", ClipOp::kPlay, "CandyGrab"); }
void ControllCamera::FlyCandy() { Clip(flyingCandy, "flyingCandy", ClipOp::kPlay, "CandyFly"); }
void ControllCamera::PartyHornAttack() {
    Clip(partyHorn, "partyHorn", ClipOp::kPlay, "party_horn_action");
}
void ControllCamera::RestartCandy() {
    if (restartObject) restartObject->SetActive(true);
}
void ControllCamera::StartTrap() {
    Clip(comingGuy1, "comingGuy1", ClipOp::kPlay, "coming_guy_1");
    Clip(comingGuy2, "comingGuy2", ClipOp::kPlay, "coming_guy_2");
    // The idle clips are queued on separate players, so what matters is that each comes after its
    // own actor's Play, not the order between the two actors.
    Clip(comingGuy1, "comingGuy1", ClipOp::kQueue, "coming_guy_1_idle");
    Clip(comingGuy2, "comingGuy2", ClipOp::kQueue, "coming_guy_2_idle");
}
void ControllCamera::ComingGuysAway() {
    Clip(comingGuy1, "comingGuy1", ClipOp::kPlay, "coming_guy_1_part2");
    Clip(comingGuy2, "comingGuy2", ClipOp::kPlay, "coming_guy_2_part2");
}
void ControllCamera::KonfetiGuyDance() {
    // This actor gets no Play or PlayNow cue; the dance is queued, and KonfetiGuyStopDance ends it
    // by stopping the player.
    Clip(konfetiGuy, "konfetiGuy", ClipOp::kQueue, "guy_dance");
}
void ControllCamera::KonfetiGuyStopDance() { Clip(konfetiGuy, "konfetiGuy", ClipOp::kStop); }
// Raises a flag shared across the runtime, so this cue needs no scene reference.
void ControllCamera::Konfeti() { konfetiController::Shared(GetRuntime()).canKonfeti = true; }

}  // namespace ride
