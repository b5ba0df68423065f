/*
 * Starts the advertising service and loads the interstitial advert once the service is ready.
 * OnCreated lets the settings override the ids and test mode held in the fields, so it has to run
 * before InitializeAds reads them. InitializeAds passes this object to the service as its
 * listener, and the outcome arrives in one of the two completion methods.
 */
#include "ui/AdsInitializer.h"

#include "engine/core/Runtime.h"
#include "platform/ads/AdvertService.h"
#include "ui/UiSettings.h"

namespace ui {

void AdsInitializer::Describe(engine::TypeBuilder<AdsInitializer>& t) {
    t.Field("_androidGameId", &AdsInitializer::_androidGameId);
    t.Field("_iOSGameId", &AdsInitializer::_iOSGameId);
    t.Field("_testMode", &AdsInitializer::_testMode);
    t.Field("interstitialAd", &AdsInitializer::interstitialAd);
    t.Method("InitializeAds", &AdsInitializer::InitializeAds);
}

void AdsInitializer::OnCreated() {
    const UiSettings& s = GetRuntime().ClassState<UiSettings>();
    if (!s.advertGameIdAndroid.empty()) _androidGameId = s.advertGameIdAndroid;
    if (!s.advertGameIdIos.empty()) _iOSGameId = s.advertGameIdIos;
    // A negative setting keeps the field's own value; 1 turns test mode on and 0 turns it off.
    if (s.advertTestMode >= 0) _testMode = s.advertTestMode == 1;
}

void AdsInitializer::InitializeAds() {
    _gameId = _androidGameId;
    platform::AdvertService& ads = GetRuntime().Get<platform::AdvertService>();
    if (!ads.IsInitialized() && ads.IsSupported()) ads.Initialize(_gameId, _testMode, this);
}

void AdsInitializer::OnInitializationComplete() {
    GetRuntime().GetLog().Info("Advertising initialization complete.");
    InterstitialAd::Report(0.3f);
    if (InterstitialAd* ad = interstitialAd.Get())
        ad->LoadAd();
    else {
        GetRuntime().GetLog().Error("AdsInitializer: no interstitial advert is set");
        // No load follows here, so 1.0 is reported at once, as after a failed initialization.
        InterstitialAd::Report(1.0f);
    }
}

void AdsInitializer::OnInitializationFailed(platform::AdsInitializationError error,
                                            const std::string& message) {
    GetRuntime().GetLog().Info("Advertising initialization failed: " + platform::ToString(error) +
                               " - " + message);
    InterstitialAd::Report(1.0f);
}

}  // namespace ui
