#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Status.h"
#include "engine/core/TypeBuilder.h"
#include "events/AppCustomEvent.h"
#include "service/IUsageEvents.h"
#include "wire/EventType.h"

namespace events {

// The usage event tracker: events collect in memory, go to batch files under "<data>/Cache"
// and are uploaded one file at a time while the service is reachable.
class ZelkorAPIEvents : public engine::Component, public service::IUsageEvents {
  public:
    using Params = std::vector<std::optional<std::string>>;

    static void Describe(engine::TypeBuilder<ZelkorAPIEvents>& t);

    // The live tracker of this run, or null.
    static ZelkorAPIEvents* Instance();

    // Settings from the scene setup.
    int MaxEventBatchSize = 0;
    float EventBatchSendRate = 0.0f;
    // No batch file is written larger than this: the service refuses bigger bodies (413).
    int MaxBatchFileBytes = 1024 * 1024;

    bool LockSendEvents = false;
    std::vector<AppCustomEvent> EventBatchList;

    // Records one event; parameters past the tenth are ignored, missing ones are null.
    void SendCustomEvent(wire::EventType eventType, const std::vector<std::string>& eventParams,
                         std::string_view advGuid = "");
    void SendCustomEvent(std::int32_t eventType, const Params& eventParams,
                         std::string_view advGuid) override;
    void StartSessionEvent() override;
    void EndSessionEvent();
    void SetLockSendEvents(bool locked) override { LockSendEvents = locked; }

    // "FirstSession" until the first orderly quit, then "NextSession".
    std::string SessionMarker();
    // Writes EventBatchList to new batch files (split to MaxBatchFileBytes) and clears it; on
    // failure the events not written stay.
    bool WriteBatchFile();
    void CheckCache();

    const std::string& CachePath() const { return cachePath_; }
    float SessionTimer() const { return sessionTimer_; }

    void OnCreated() override;
    void OnUpdate() override;
    void OnApplicationQuit() override;

  private:
    engine::Sequence Replay(std::vector<std::string> files);
    int BatchSize() const;
    // Cache/ and the temporary folder beside it, each a real folder; false when one cannot be.
    engine::Status EnsureFolders();
    // A line for a cache entry that is no batch file, once per entry and run.
    void SkipOnce(const std::string& path, const std::string& why);

    std::string cachePath_;
    double nextCheckTime_ = 0.0;
    double nextWriteTry_ = 0.0;
    float sessionTimer_ = 0.0f;
    bool warnedBatchSize_ = false;
    bool quitting_ = false;
    int writeFailures_ = 0;  // in a row
    uint64_t replayId_ = 0;
    std::vector<std::string> skipped_;
};

}  // namespace events
