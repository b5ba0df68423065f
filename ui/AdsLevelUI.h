#pragma once

#include "engine/canvas/UiImage.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeBuilder.h"

namespace ui {

class RewardedAds;

// The advert interlude: a loader bar for loadTime seconds, then the rewarded advert, then back
// to the scene before this one. The menu overlay is hidden meanwhile.
class AdsLevelUI : public engine::Component {
  public:
    static void Describe(engine::TypeBuilder<AdsLevelUI>& t);

    engine::Ref<RewardedAds> ads;
    engine::Ref<engine::UiImage> loader;
    float loadTime = 10.0f;
    engine::Ref<engine::SceneObject> fuiBase;

    void LoadGameScene();
    engine::Sequence Loader();

    void OnFirstRun() override;

  private:
    bool returning_ = false;
};

}  // namespace ui
