/*
 * Plays a character's clips and sets off the hive's reaction. HiveCollide shakes the hive, sounds
 * the hit and schedules Hmm, which picks an idle clip at random.
 */
#include "ride/GuyWithStick.h"

#include "engine/anim/ClipPlayer.h"
#include "engine/core/Runtime.h"
#include "ride/ClipList.h"
#include "ride/HiveSound.h"

namespace ride {

void GuyWithStick::Describe(engine::TypeBuilder<GuyWithStick>& t) {
    t.Field("hive", &GuyWithStick::hive);
    t.Field("source", &GuyWithStick::source);
    t.Field("idle", &GuyWithStick::idle);
    t.Field("scream", &GuyWithStick::scream);
    t.Field("fall", &GuyWithStick::fall);
    t.Method("Scream", &GuyWithStick::Scream);
    t.Method("Fall", &GuyWithStick::Fall);
    t.Method("Hmm", &GuyWithStick::Hmm);
    t.Method("HiveCollide", &GuyWithStick::HiveCollide);
}

void GuyWithStick::Hmm() { PlayOnce(ClipList::Pick(idle, GetRuntime().GetRandom())); }

void GuyWithStick::HiveCollide() {
    if (hive) {
        // Shake and sound are independent: a hive lacking one component still does the other.
        if (auto* p = hive->GetComponent<engine::ClipPlayer>()) p->Play("hive_shake");
        if (auto* h = hive->GetComponent<HiveSound>()) h->HitSound();
    }
    // Scheduled by text name, even when no hive is set.
    Invoke("Hmm", static_cast<float>(GetRuntime().GetRandom().Range(2, 3)));
}

}  // namespace ride
