#pragma once

#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/TypeBuilder.h"
#include "ride/VoiceBase.h"

namespace ride {

class ControllCamera;

// The hive: a hit, then an angry buzz and the director's angry emotion.
class HiveSound : public VoiceBase {
  public:
    static void Describe(engine::TypeBuilder<HiveSound>& t);

    void OnCreated() override;
    void HitSound();
    void IdleHive();

    std::vector<std::shared_ptr<const engine::AudioClip>> hit;
    std::vector<std::shared_ptr<const engine::AudioClip>> idle;
    engine::Ref<ControllCamera> controll;
};

}  // namespace ride
