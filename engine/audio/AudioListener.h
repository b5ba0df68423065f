#pragma once

#include "engine/core/Component.h"

namespace engine {

template <class T>
class TypeBuilder;

// The ears of the scene, on the rider's head: placed sources are panned by their direction
// from it and attenuated by their distance. The last one enabled hears; without one every
// source plays centred and unattenuated.
class AudioListener : public Component {
  public:
    static void Describe(TypeBuilder<AudioListener>& t);

    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;
};

}  // namespace engine
