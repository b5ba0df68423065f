#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "platform/ads/AdsInitializationListener.h"
#include "platform/ads/AdsLoadListener.h"
#include "platform/ads/AdsShowListener.h"

namespace engine {
class Runtime;
}

namespace platform {

// The advertising service as the adverts see it. The desktop one answers after short real-time
// delays, shows a full-screen picture while an advert plays, and can be told to fail at each
// step. Listeners are objects of the scene: one destroyed before its answer gets none.
class AdvertService {
  public:
    struct Settings {
        bool supported = true;
        double initializeSeconds = 0.5;
        double loadSeconds = 1.0;
        double showSeconds = 3.0;
        bool failInitialize = false;
        bool failLoad = false;
        bool failShow = false;
        bool skipShow = false;   // the viewer skips: completes as skipped
        bool clickShow = false;  // the viewer taps the advert once while it plays
        std::string picture = "textures/advert.png";
    };

    explicit AdvertService(engine::Runtime& runtime);
    ~AdvertService();

    Settings& GetSettings() { return settings_; }

    bool IsInitialized() const { return initialized_; }
    bool IsSupported() const { return settings_.supported; }
    void Initialize(const std::string& gameId, bool testMode, engine::Object* listener);
    void Load(const std::string& unit, engine::Object* listener);
    void Show(const std::string& unit, engine::Object* listener);
    // The viewer taps the advert away: it completes at once as skipped.
    void Skip();

    // What plays now, for the display: empty when nothing shows.
    const std::string& ShowingUnit() const { return showingUnit_; }
    const std::string& Picture() const { return settings_.picture; }
    const std::string& GameId() const { return gameId_; }
    bool TestMode() const { return testMode_; }

  private:
    struct Pending {
        double due;
        std::function<void()> fire;
    };
    void After(double seconds, std::function<void()> fire);
    void Pump();

    engine::Runtime& runtime_;
    Settings settings_;
    bool initialized_ = false;
    bool initializing_ = false;
    std::string gameId_;
    bool testMode_ = false;
    std::vector<std::string> loaded_;
    std::string showingUnit_;
    int showToken_ = 0;  // tells a show's own completion from a skipped one's
    std::function<void()> skipShowing_;
    std::vector<Pending> pending_;
    int hook_ = 0;
};

}  // namespace platform
