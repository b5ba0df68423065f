/*
 * Answers a hit with a random clip, then schedules IdleHive, which buzzes and calls the director.
 * GuyWithStick::HiveCollide starts this chain.
 */
#include "ride/HiveSound.h"

#include "engine/core/Runtime.h"
#include "ride/ClipList.h"
#include "ride/ControllCamera.h"

namespace ride {

void HiveSound::Describe(engine::TypeBuilder<HiveSound>& t) {
    t.Field("source", &HiveSound::source);
    t.Field("hit", &HiveSound::hit);
    t.Field("idle", &HiveSound::idle);
    t.Field("controll", &HiveSound::controll);
    t.Method("HitSound", &HiveSound::HitSound);
    t.Method("IdleHive", &HiveSound::IdleHive);
}

void HiveSound::OnCreated() {
    // The override replaces the base version, whose setup would be skipped without this call.
    VoiceBase::OnCreated();
    // Overwrites any reference that controll held before.
    controll = engine::Ref<ControllCamera>(GetRuntime().FindObjectOfType<ControllCamera>());
}

void HiveSound::HitSound() {
    PlayOnce(ClipList::Pick(hit, GetRuntime().GetRandom()));
    Invoke("IdleHive", static_cast<float>(GetRuntime().GetRandom().Range(0, 1)));
}

void HiveSound::IdleHive() {
    PlayOnce(ClipList::Pick(idle, GetRuntime().GetRandom()));
    if (controll) controll->ShowAngryEmo();
}

}  // namespace ride
