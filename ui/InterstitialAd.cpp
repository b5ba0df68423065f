/*
 * Loads one advert unit, shows it shortly afterwards and passes progress to the service client.
 * LoadAd and ShowAd hand this object to the advert service as the listener, so the answers come
 * back to the callbacks here. A successful load schedules ShowAd; a failed load, a failed show and
 * the end of the show each report 1, so every one of these outcomes completes the progress. The
 * unit id is copied in OnCreated, which must run before LoadAd.
 */
#include "ui/InterstitialAd.h"

#include "engine/core/Runtime.h"
#include "platform/ads/AdvertService.h"
#include "service/ZelkorAPI.h"

namespace ui {

void InterstitialAd::Describe(engine::TypeBuilder<InterstitialAd>& t) {
    t.Field("_androidAdUnitId", &InterstitialAd::_androidAdUnitId);
    t.Field("_iOsAdUnitId", &InterstitialAd::_iOsAdUnitId);
    t.Method("LoadAd", &InterstitialAd::LoadAd);
    // OnAdLoaded schedules ShowAd by this string, so the two spellings must match.
    t.Method("ShowAd", &InterstitialAd::ShowAd);
}

void InterstitialAd::OnCreated() {
    // No iPhone build exists; the Android unit serves every platform we run on.
    _adUnitId = _androidAdUnitId;
}

void InterstitialAd::Report(float progress) {
    // With no client the value is dropped, and the advert runs on without a listener for its
    // progress.
    if (service::ZelkorAPI* api = service::ZelkorAPI::Instance())
        api->OnInitializationProgressEvent(progress);
}

void InterstitialAd::LoadAd() {
    GetRuntime().GetLog().Info("Loading Ad: " + _adUnitId);
    GetRuntime().Get<platform::AdvertService>().Load(_adUnitId, this);
}

void InterstitialAd::ShowAd() {
    GetRuntime().GetLog().Info("Showing Ad: " + _adUnitId);
    GetRuntime().Get<platform::AdvertService>().Show(_adUnitId, this);
    // Records that a show was requested, not that it succeeded.
    if (service::ZelkorAPI* api = service::ZelkorAPI::Instance()) api->showAdd = true;
}

void InterstitialAd::OnAdLoaded(const std::string&) {
    Report(0.7f);
    // Going through Invoke lets this load callback return before the service is asked to show.
    Invoke("ShowAd", 0.1f);
}

void InterstitialAd::OnAdFailedToLoad(const std::string& unit, platform::AdsLoadError error,
                                      const std::string& message) {
    GetRuntime().GetLog().Info("Error loading Ad Unit: " + unit + " - " +
                               platform::ToString(error) + " - " + message);
    Report(1.0f);
}

void InterstitialAd::OnShowFailure(const std::string& unit, platform::AdsShowError error,
                                   const std::string& message) {
    GetRuntime().GetLog().Info("Error showing Ad Unit " + unit + ": " + platform::ToString(error) +
                               " - " + message);
    Report(1.0f);
}

void InterstitialAd::OnShowStart(const std::string&) {}

void InterstitialAd::OnShowClick(const std::string&) { GetRuntime().GetLog().Error("Add clicked"); }

// The completion state is not looked at: an advert ended early counts the same as one watched
// through.
void InterstitialAd::OnShowComplete(const std::string&, platform::AdsCompletionState) {
    Report(1.0f);
}

}  // namespace ui
