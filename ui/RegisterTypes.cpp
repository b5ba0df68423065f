/*
 * Enters the component classes of this namespace in the engine's type registry, each under a
 * string equal to its class name.
 */
#include "ui/RegisterTypes.h"

#include "engine/core/TypeBuilder.h"
#include "ui/AdsInitializer.h"
#include "ui/AdsLevelUI.h"
#include "ui/AdvertScreen.h"
#include "ui/InterstitialAd.h"
#include "ui/LoadingCircle.h"
#include "ui/RewardedAds.h"
#include "ui/ZKUIApiGrab.h"
#include "ui/ZKUIBase.h"
#include "ui/ZKUISettings.h"
#include "ui/ZKUIUserPanel.h"
#include "ui/ZelkorStartSceneUI.h"

namespace ui {

// The strings are written out by hand, so renaming a class leaves its registered name as it was
// until the string is changed too. Registered names matter at run time: ZKUIBase::CheckEventSystem
// finds a component by comparing one.
void RegisterTypes(engine::TypeRegistry& registry) {
    registry.Register<ZelkorStartSceneUI>("ZelkorStartSceneUI");
    registry.Register<LoadingCircle>("LoadingCircle");
    registry.Register<ZKUIBase>("ZKUIBase");
    registry.Register<ZKUISettings>("ZKUISettings");
    registry.Register<ZKUIApiGrab>("ZKUIApiGrab");
    registry.Register<ZKUIUserPanel>("ZKUIUserPanel");
    registry.Register<AdsInitializer>("AdsInitializer");
    registry.Register<InterstitialAd>("InterstitialAd");
    registry.Register<RewardedAds>("RewardedAds");
    registry.Register<AdsLevelUI>("AdsLevelUI");
    registry.Register<AdvertScreen>("AdvertScreen");
}

}  // namespace ui
