#pragma once

#include "engine/core/Component.h"
#include "engine/core/Sequence.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace app {

// Turns its object and reports each full turn: the headless demo's moving part.
class DemoSpinner : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<DemoSpinner>& t);

    void OnFirstRun() override;
    void OnUpdate() override;
    void Report();
    engine::Sequence Announce(float seconds);

    float degreesPerSecond = 90.0f;
    int turns = 0;

private:
    float turned_ = 0.0f;
};

}  // namespace app
