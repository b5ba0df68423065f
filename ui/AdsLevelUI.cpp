/*
 * Runs the wait, the load and the show of a rewarded advert as one sequence, then returns to the
 * scene one build index lower. If the advert service is not initialized, the first run returns at
 * once. Loader ends after ShowAd; the return then comes from RewardedAds, whose failure and
 * completion callbacks call LoadGameScene through its adsUI reference. The two components
 * therefore need references to each other.
 */
#include "ui/AdsLevelUI.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Waits.h"
#include "platform/ads/AdvertService.h"
#include "ui/RewardedAds.h"
#include "ui/ZKUIBase.h"

namespace ui {

void AdsLevelUI::Describe(engine::TypeBuilder<AdsLevelUI>& t) {
    t.Field("ads", &AdsLevelUI::ads);
    t.Field("loader", &AdsLevelUI::loader);
    t.Field("loadTime", &AdsLevelUI::loadTime);
    t.Field("fuiBase", &AdsLevelUI::fuiBase);
    t.Method("LoadGameScene", &AdsLevelUI::LoadGameScene);
}

void AdsLevelUI::OnFirstRun() {
    // An overlay found by type replaces whatever the scene stored in fuiBase; when none is found,
    // the stored reference stays.
    if (ZKUIBase* overlay = GetRuntime().FindObjectOfType<ZKUIBase>()) fuiBase = &overlay->Owner();
    if (GetRuntime().Get<platform::AdvertService>().IsInitialized())
        StartSequence(Loader());
    else
        LoadGameScene();
}

engine::Sequence AdsLevelUI::Loader() {
    if (engine::SceneObject* menu = fuiBase.Get()) menu->SetActive(false);
    // Requested before the bar starts, so the advert can arrive during the wait. The bar follows
    // elapsed time, not load progress.
    if (RewardedAds* ad = ads.Get()) ad->LoadAd();
    engine::Runtime& rt = GetRuntime();
    float timer = 0.0f;
    while (timer < loadTime) {
        if (engine::UiImage* bar = loader.Get()) bar->SetFillAmount(timer / loadTime);
        engine::EndOfFrame frameEnd;
        co_await frameEnd;
        timer += rt.GetTime().deltaTime;
    }
    RewardedAds* ad = ads.Get();
    if (!ad) {
        rt.GetLog().Error("AdsLevelUI: no rewarded advert is set");
        LoadGameScene();
        co_return;
    }
    engine::Ref<RewardedAds> adRef(ad);
    // An emptied reference also ends the wait, since adsLoaded could then no longer be read.
    engine::Until loaded{[adRef] { return !adRef || adRef->adsLoaded; }};
    co_await loaded;
    if (RewardedAds* a = adRef.Get()) a->ShowAd();
}

void AdsLevelUI::LoadGameScene() {
    // A second answer (a failure after a return already asked for) must not load twice.
    if (returning_) return;
    returning_ = true;
    if (engine::SceneObject* menu = fuiBase.Get()) menu->SetActive(true);
    engine::SceneManager& scenes = GetRuntime().Scenes();
    // From build index 3 this loads index 2; from index 0 it gives -1, and only the error is
    // logged.
    const int previous = scenes.ActiveSceneBuildIndex() - 1;
    if (previous < 0) {
        GetRuntime().GetLog().Error("AdsLevelUI: no scene precedes the interlude in the build");
        return;
    }
    scenes.LoadScene(previous);
}

}  // namespace ui
