#pragma once

#include "engine/core/Component.h"
#include "engine/core/TypeBuilder.h"

namespace service {

// Says in the engine log when the service client has finished its start.
class Analitycs : public engine::Component {
  public:
    static void Describe(engine::TypeBuilder<Analitycs>&) {}

    void OnCreated() override;
    void OnDestroyed() override;

  private:
    void Unsubscribe();
    int subscription_ = 0;
};

}  // namespace service
