/*
 * Loads and shows one rewarded advert on request and leads back through AdsLevelUI when it is
 * over. AdsLevelUI::Loader calls LoadAd, waits for adsLoaded, which OnAdLoaded sets, and then
 * calls ShowAd. A failed load, a failed show and a completed show all end in BackToRide; a second
 * call from there does nothing, because LoadGameScene keeps a flag of its own.
 */
#include "ui/RewardedAds.h"

#include "engine/core/Runtime.h"
#include "platform/ads/AdvertService.h"
#include "ui/AdsLevelUI.h"

namespace ui {

void RewardedAds::Describe(engine::TypeBuilder<RewardedAds>& t) {
    t.Field("_androidAdUnitId", &RewardedAds::_androidAdUnitId);
    t.Field("_iOSAdUnitId", &RewardedAds::_iOSAdUnitId);
    t.Field("adsUI", &RewardedAds::adsUI);
    t.Method("LoadAd", &RewardedAds::LoadAd);
    t.Method("ShowAd", &RewardedAds::ShowAd);
}

void RewardedAds::OnCreated() {
    const bool ready = GetRuntime().Get<platform::AdvertService>().IsInitialized();
    GetRuntime().GetLog().Error(std::string("Advertisement is Initialized ") +
                                (ready ? "True" : "False"));
    adsLoaded = false;
    // The id starts out empty, so LoadAd and ShowAd need OnCreated to have run first.
    _adUnitId = _androidAdUnitId;
}

void RewardedAds::LoadAd() {
    GetRuntime().GetLog().Info("Loading Ad: " + _adUnitId);
    GetRuntime().Get<platform::AdvertService>().Load(_adUnitId, this);
}

void RewardedAds::ShowAd() { GetRuntime().Get<platform::AdvertService>().Show(_adUnitId, this); }

void RewardedAds::OnAdLoaded(const std::string& unit) {
    GetRuntime().GetLog().Info("Ad Loaded: " + unit);
    // Ends the wait in AdsLevelUI::Loader. The loader tests the flag after its bar has run, so an
    // advert that arrives early is not missed.
    adsLoaded = true;
}

// The common way out of the failure and completion callbacks. With adsUI unset it only logs, and
// no scene is loaded.
void RewardedAds::BackToRide() {
    if (AdsLevelUI* ui = adsUI.Get())
        ui->LoadGameScene();
    else
        GetRuntime().GetLog().Error("RewardedAds: no interlude to return through");
}

void RewardedAds::OnAdFailedToLoad(const std::string& unit, platform::AdsLoadError error,
                                   const std::string& message) {
    GetRuntime().GetLog().Info("Error loading Ad Unit " + unit + ": " + platform::ToString(error) +
                               " - " + message);
    // After a failed first load adsLoaded stays false and the loader does not reach ShowAd, so the
    // return has to start here.
    BackToRide();
}

void RewardedAds::OnShowFailure(const std::string& unit, platform::AdsShowError error,
                                const std::string& message) {
    GetRuntime().GetLog().Info("Error showing Ad Unit " + unit + ": " + platform::ToString(error) +
                               " - " + message);
    BackToRide();
}

void RewardedAds::OnShowStart(const std::string&) {}
void RewardedAds::OnShowClick(const std::string&) {}

void RewardedAds::OnShowComplete(const std::string& unit, platform::AdsCompletionState state) {
    // The test decides only whether the line is logged; the return below happens for any unit and
    // any state.
    if (unit == _adUnitId && state == platform::AdsCompletionState::kCompleted)
        GetRuntime().GetLog().Info("Rewarded advert watched to the end");
    BackToRide();
}

}  // namespace ui
