/*
 * Plays the advertising service on timers: Initialize, Load and Show queue their answers with
 * After, and the frame hook runs Pump, which fires those that are due. Listeners are therefore
 * called from the hook, not from inside the call that asked. Load's answer adds the unit to
 * loaded_; Show takes it out and holds it in showingUnit_ until time or Skip ends the show. Show
 * needs a finished initialisation and a loaded unit.
 */
#include "platform/ads/AdvertService.h"

#include <algorithm>

#include "engine/core/Runtime.h"

namespace platform {

namespace {

// Wraps a listener so that an answer can be sent later. The cast gives null for a null pointer or
// an object without the interface L, and the answer is then dropped silently.
template <class L>
std::function<void(std::function<void(L&)>)> Deliver(engine::Object* listener) {
    engine::Ref<engine::Object> ref(listener);
    return [ref](std::function<void(L&)> call) {
        if (auto* l = dynamic_cast<L*>(ref.Get())) call(*l);
    };
}

}  // namespace

AdvertService::AdvertService(engine::Runtime& runtime) : runtime_(runtime) {
    hook_ = runtime_.AddFrameHook(engine::FramePhase::BeforeTimers, [this] { Pump(); });
}

// The hook's lambda holds this, so it must be gone before the service is.
AdvertService::~AdvertService() { runtime_.RemoveFrameHook(hook_); }

void AdvertService::After(double seconds, std::function<void()> fire) {
    pending_.push_back({runtime_.GetTime().realtimeSinceStartup + seconds, std::move(fire)});
}

void AdvertService::Pump() {
    const double now = runtime_.GetTime().realtimeSinceStartup;
    // Answers may schedule more; take the due ones out first.
    std::vector<Pending> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->due <= now) {
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    // After a slow frame several answers can be due together. For a show begun at 10 s with the
    // default 3 s, the start (10) still precedes the completion (13); equal times keep the order
    // they were queued in.
    std::stable_sort(due.begin(), due.end(),
                     [](const Pending& a, const Pending& b) { return a.due < b.due; });
    for (auto& p : due) p.fire();
}

void AdvertService::Initialize(const std::string& gameId, bool testMode, engine::Object* listener) {
    auto deliver = Deliver<AdsInitializationListener>(listener);
    // A repeated call while starting or after success is ignored, with no answer. After a failure
    // both flags are false, so a retry goes through.
    if (initialized_ || initializing_) return;
    gameId_ = gameId;
    testMode_ = testMode;
    initializing_ = true;
    After(settings_.initializeSeconds, [this, deliver, gameId] {
        initializing_ = false;
        if (settings_.failInitialize || gameId.empty()) {
            const auto error = gameId.empty() ? AdsInitializationError::kInvalidArgument
                                              : AdsInitializationError::kInternalError;
            deliver([&](AdsInitializationListener& l) {
                l.OnInitializationFailed(
                    error, gameId.empty() ? "no application identifier" : "initialisation refused");
            });
            return;
        }
        // Set before the listener is told, so it can call Show or Load from its callback and find
        // the service ready.
        initialized_ = true;
        deliver([](AdsInitializationListener& l) { l.OnInitializationComplete(); });
    });
}

void AdvertService::Load(const std::string& unit, engine::Object* listener) {
    auto deliver = Deliver<AdsLoadListener>(listener);
    After(settings_.loadSeconds, [this, deliver, unit] {
        // Checked when the answer is due, not when asked: with the default delays a Load made
        // right after Initialize works, as 0.5 s passes before 1.0 s.
        if (!initialized_) {
            deliver([&](AdsLoadListener& l) {
                l.OnAdFailedToLoad(unit, AdsLoadError::kInitializeFailed,
                                   "service not initialised");
            });
        } else if (settings_.failLoad || unit.empty()) {
            deliver([&](AdsLoadListener& l) {
                l.OnAdFailedToLoad(unit, AdsLoadError::kNoFill, "no advert to show");
            });
        } else {
            if (std::find(loaded_.begin(), loaded_.end(), unit) == loaded_.end())
                loaded_.push_back(unit);
            deliver([&](AdsLoadListener& l) { l.OnAdLoaded(unit); });
        }
    });
}

void AdvertService::Show(const std::string& unit, engine::Object* listener) {
    auto deliver = Deliver<AdsShowListener>(listener);
    auto fail = [deliver, unit](AdsShowError e, std::string message) {
        deliver([&](AdsShowListener& l) { l.OnShowFailure(unit, e, message); });
    };
    // Failures arrive on a later frame, like every other answer.
    if (!initialized_)
        return After(0, [fail] { fail(AdsShowError::kNotInitialized, "service not initialised"); });
    if (!showingUnit_.empty())
        return After(0, [fail] { fail(AdsShowError::kAlreadyShowing, "an advert is showing"); });
    auto it = std::find(loaded_.begin(), loaded_.end(), unit);
    if (it == loaded_.end())
        return After(0, [fail] { fail(AdsShowError::kNotReady, "advert not loaded"); });
    if (settings_.failShow)
        return After(0, [fail] { fail(AdsShowError::kVideoPlayerError, "player failed"); });
    // A load is good for one show. Setting showingUnit_ here, before the start is reported, makes
    // a second Show in the same frame fail as already showing.
    loaded_.erase(it);
    showingUnit_ = unit;
    After(0, [deliver, unit] { deliver([&](AdsShowListener& l) { l.OnShowStart(unit); }); });
    if (settings_.clickShow)
        After(settings_.showSeconds / 2,
              [deliver, unit] { deliver([&](AdsShowListener& l) { l.OnShowClick(unit); }); });
    const double length = settings_.skipShow ? settings_.showSeconds / 3 : settings_.showSeconds;
    const auto state =
        settings_.skipShow ? AdsCompletionState::kSkipped : AdsCompletionState::kCompleted;
    const int token = ++showToken_;
    auto finish = [this, deliver, unit, token](AdsCompletionState how) {
        // The timed completion and a skip may both be queued. The first to run raises showToken_,
        // say from 1 to 2, so the other, still holding 1, does nothing, even if a new show has
        // begun.
        if (token != showToken_ || showingUnit_.empty()) return;
        ++showToken_;
        showingUnit_.clear();
        skipShowing_ = nullptr;
        deliver([&](AdsShowListener& l) { l.OnShowComplete(unit, how); });
    };
    // Queued instead of run directly, because finish clears skipShowing_, which would otherwise be
    // destroyed during its own call.
    skipShowing_ = [this, finish] { After(0, [finish] { finish(AdsCompletionState::kSkipped); }); };
    After(length, [finish, state] { finish(state); });
}

void AdvertService::Skip() {
    if (skipShowing_) skipShowing_();
}

}  // namespace platform
