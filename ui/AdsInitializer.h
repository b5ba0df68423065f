#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeBuilder.h"
#include "platform/ads/AdsInitializationListener.h"
#include "service/IStartupAdvert.h"
#include "ui/InterstitialAd.h"

namespace ui {

// Brings up the advertising service at start-up (0.3 when ready, 1 on failure) and hands on
// to the interstitial.
class AdsInitializer : public engine::Component,
                       public service::IStartupAdvert,
                       public platform::AdsInitializationListener {
  public:
    static void Describe(engine::TypeBuilder<AdsInitializer>& t);

    // Installation settings (UiSettings) replace these when they are set.
    std::string _androidGameId;
    std::string _iOSGameId;
    bool _testMode = true;
    engine::Ref<InterstitialAd> interstitialAd;
    std::string _gameId;

    void InitializeAds() override;
    void OnInitializationComplete() override;
    void OnInitializationFailed(platform::AdsInitializationError error,
                                const std::string& message) override;

    void OnCreated() override;
};

}  // namespace ui
