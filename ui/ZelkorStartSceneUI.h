#pragma once

#include "engine/canvas/UiImage.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeBuilder.h"

namespace ui {

// The start scene's progress bar: follows the service client's start-up progress until 1.
class ZelkorStartSceneUI : public engine::Component {
  public:
    static void Describe(engine::TypeBuilder<ZelkorStartSceneUI>& t);

    engine::Ref<engine::UiImage> ProgressbarForeground;

    bool Listening() const { return subscription_ != 0; }
    void OnProgress(float progress);

    void OnFirstRun() override;
    void OnDestroyed() override;

  private:
    void Unsubscribe();
    int subscription_ = 0;
};

}  // namespace ui
