#pragma once

#include "engine/canvas/Text.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeBuilder.h"

namespace ui {

// A label filled from the service client when enabled.
class ZKUIApiGrab : public engine::Component {
  public:
    enum class EGrabType { UserName = 0 };

    static void Describe(engine::TypeBuilder<ZKUIApiGrab>& t);

    EGrabType grabType = EGrabType::UserName;
    engine::Ref<engine::Text> txt;

    // Fills the label now (as when enabled), e.g. once a sign-in has named the user.
    void Refresh();
    void OnEnabled() override;
};

}  // namespace ui
