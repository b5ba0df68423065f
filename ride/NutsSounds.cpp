/*
 * Finds the audio source on its own object at first run and plays the rattle through it on each
 * collision-enter event.
 */
#include "ride/NutsSounds.h"

namespace ride {

void NutsSounds::Describe(engine::TypeBuilder<NutsSounds>& t) {
    t.Field("audio", &NutsSounds::audio);
    t.Field("nuts_sound", &NutsSounds::nuts_sound);
}

void NutsSounds::OnFirstRun() {
    audio = engine::Ref<engine::AudioSource>(GetComponent<engine::AudioSource>());
}

void NutsSounds::OnCollisionEnter(const engine::Collision&) {
    // Either slot may be empty; the contact is then silent.
    if (audio && nuts_sound) audio->PlayOneShot(nuts_sound);
}

}  // namespace ride
