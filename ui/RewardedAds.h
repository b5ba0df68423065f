/*
 * Declares a component that is its own listener for loading and showing, so the advert service's
 * answers reach the object that asked. A caller loads, watches adsLoaded and then shows. The
 * component and AdsLevelUI refer to each other, which is why that class is only forward declared
 * here.
 */
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeBuilder.h"
#include "platform/ads/AdsLoadListener.h"
#include "platform/ads/AdsShowListener.h"

namespace ui {

class AdsLevelUI;

// The interlude's rewarded advert. Whatever happens to it, the interlude returns to the ride.
class RewardedAds : public engine::Component,
                    public platform::AdsLoadListener,
                    public platform::AdsShowListener {
  public:
    static void Describe(engine::TypeBuilder<RewardedAds>& t);

    std::string _androidAdUnitId = "Rewarded_Android";
    std::string _iOSAdUnitId = "Rewarded_iOS";
    // The id used in requests; OnCreated fills it from the Android one.
    std::string _adUnitId;
    // Polled by AdsLevelUI::Loader; false from OnCreated until a load succeeds.
    bool adsLoaded = false;
    // The way back to the previous scene; when unset, the end of the advert only logs an error.
    engine::Ref<AdsLevelUI> adsUI;

    void LoadAd();
    void ShowAd();

    void OnAdLoaded(const std::string& unit) override;
    void OnAdFailedToLoad(const std::string& unit, platform::AdsLoadError error,
                          const std::string& message) override;
    void OnShowFailure(const std::string& unit, platform::AdsShowError error,
                       const std::string& message) override;
    void OnShowStart(const std::string& unit) override;
    void OnShowClick(const std::string& unit) override;
    void OnShowComplete(const std::string& unit, platform::AdsCompletionState state) override;

    void OnCreated() override;

  private:
    void BackToRide();
};

}  // namespace ui
