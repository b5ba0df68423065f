#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeBuilder.h"
#include "platform/ads/AdsLoadListener.h"
#include "platform/ads/AdsShowListener.h"

namespace ui {

// The start-up advert: loads and shows one interstitial while the start scene waits, reporting
// 0.7 once loaded and 1 when it is over or has failed.
class InterstitialAd : public engine::Component,
                       public platform::AdsLoadListener,
                       public platform::AdsShowListener {
  public:
    static void Describe(engine::TypeBuilder<InterstitialAd>& t);

    std::string _androidAdUnitId = "Interstitial_Android";
    std::string _iOsAdUnitId = "Interstitial_iOS";
    std::string _adUnitId;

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

    // Start-up progress to the service client, when there is one.
    static void Report(float progress);
};

}  // namespace ui
