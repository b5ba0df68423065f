#include "ride/AudioMasterControll.h"

#include "engine/audio/AudioSystem.h"

namespace ride {

void AudioMasterControll::Describe(engine::TypeBuilder<AudioMasterControll>&) {}

// The run's mixer stands in for the scene's mixer asset; there is one per run.
void AudioMasterControll::OnFirstRun() {
    GetRuntime().Get<engine::AudioSystem>().SetFloat("MasterPitch", 1.0f);
    Shared(GetRuntime()).masterPitchValue = 1.0f;
}

void AudioMasterControll::OnUpdate() {
    GetRuntime().Get<engine::AudioSystem>().SetFloat("MasterPitch",
                                                     Shared(GetRuntime()).masterPitchValue);
}

}  // namespace ride
