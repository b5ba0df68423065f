/*
 * Collects usage events in memory, writes them to batch files in a cache folder and feeds those
 * files to the service. SendCustomEvent only appends to EventBatchList; OnUpdate writes the list
 * out once it has reached the batch size and, on a separate timer, lets CheckCache start a replay
 * of the files it finds. Recording and sending meet only through those files, which the upload's
 * success callback removes. OnApplicationQuit adds the session end and writes what is left.
 * Outcomes are counted in the runtime's UploadTally.
 */
#include "events/ZelkorAPIEvents.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/Application.h"
#include "engine/core/Runtime.h"
#include "engine/core/SequenceRunner.h"
#include "engine/core/SettingsStore.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Waits.h"
#include "events/UploadTally.h"
#include "platform/DataFile.h"
#include "platform/Guid.h"
#include "service/ZelkorAPI.h"
#include "service/ZelkorAPIDebug.h"

namespace events {

namespace fs = std::filesystem;
using service::ZelkorAPI;
using service::ZelkorAPIDebug;

namespace {

// Kept per runtime: OnCreated claims the slot and Instance() reads it.
struct EventsState {
    engine::Ref<ZelkorAPIEvents> instance;
};

constexpr const char* kSessionKey = "Events_Session";

// Lets a missing id go out as JSON null instead of "".
AppCustomEvent::Text OrNull(const std::string& value) {
    if (value.empty()) return std::nullopt;
    return value;
}

}  // namespace

void ZelkorAPIEvents::Describe(engine::TypeBuilder<ZelkorAPIEvents>& t) {
    t.Field("MaxEventBatchSize", &ZelkorAPIEvents::MaxEventBatchSize);
    t.Field("EventBatchSendRate", &ZelkorAPIEvents::EventBatchSendRate);
    t.Field("MaxBatchFileBytes", &ZelkorAPIEvents::MaxBatchFileBytes);
    t.Field("LockSendEvents", &ZelkorAPIEvents::LockSendEvents);
    t.Method("StartSessionEvent", &ZelkorAPIEvents::StartSessionEvent);
}

// Null without a current runtime or while no tracker holds the slot, so callers have to test the
// result.
ZelkorAPIEvents* ZelkorAPIEvents::Instance() {
    engine::Runtime* rt = engine::Runtime::CurrentOrNull();
    return rt ? rt->ClassState<EventsState>().instance.Get() : nullptr;
}

void ZelkorAPIEvents::OnCreated() {
    EventsState& s = GetRuntime().ClassState<EventsState>();
    // Read before Claim gets the slot to work on; the tracker is handed to ZelkorAPI only if the
    // slot was empty at this point.
    const bool first = !s.instance;
    // The tracker in charge stays; a second one goes at the end of the frame and does nothing.
    if (!engine::SingleInstance::Claim(s.instance, *this)) return;
    if (first) ZelkorAPI::SetUsageEvents(this);
    Owner().SetSurvivesLoads(true);
    sessionTimer_ = 0.0f;
    cachePath_ = GetRuntime().App().PersistentDataPath() + "/Cache";
    // The tally's KeptFiles() counts in this folder, so it needs the path too.
    GetRuntime().ClassState<UploadTally>().cachePath = cachePath_;
    GetRuntime().GetLog().Info(cachePath_);
    if (const engine::Status made = EnsureFolders(); !made)
        GetRuntime().GetLog().Error("cannot make the event cache: " + made.Error());
    platform::DataFile::RemoveLeftovers(cachePath_);
}

// Called before each write as well as at creation, so a folder that vanished during the run is
// made again. The name "x" is there only because TempFolderFor is asked about a file in the cache.
// The first failure ends the loop and is returned.
engine::Status ZelkorAPIEvents::EnsureFolders() {
    engine::Log& log = GetRuntime().GetLog();
    const fs::path cache = cachePath_;
    for (const fs::path& folder : {cache, platform::DataFile::TempFolderFor(cache / "x")}) {
        std::string aside;
        const engine::Status made = platform::DataFile::EnsureFolder(folder, aside);
        if (!aside.empty())
            log.Warning("something not a folder stood in place of " + folder.string() +
                        ": moved aside to " + aside + " and the folder made again");
        if (!made) return made;
    }
    return engine::Status::Success();
}

// CheckCache meets the same entries on each pass; remembering their paths limits the warning to
// one per entry.
void ZelkorAPIEvents::SkipOnce(const std::string& path, const std::string& why) {
    if (std::find(skipped_.begin(), skipped_.end(), path) != skipped_.end()) return;
    skipped_.push_back(path);
    GetRuntime().GetLog().Warning("event cache entry skipped (" + why + "): " + path);
}

// A setting of 0 or less counts as 1. Negative values would otherwise turn huge in the size_t
// comparison in OnUpdate, and no batch would be written before quit.
int ZelkorAPIEvents::BatchSize() const { return std::max(1, MaxEventBatchSize); }

void ZelkorAPIEvents::OnUpdate() {
    engine::Runtime& rt = GetRuntime();
    const engine::Time& time = rt.GetTime();
    sessionTimer_ += time.deltaTime;
    if (MaxEventBatchSize < 1 && !warnedBatchSize_) {
        warnedBatchSize_ = true;
        rt.GetLog().Warning("MaxEventBatchSize " + std::to_string(MaxEventBatchSize) +
                            " is below 1; batches of 1 event are written");
    }
    if (ZelkorAPI::NetworkAvailable() && time.time > nextCheckTime_) {
        // The timer moves on even while LockSendEvents holds sending back, so unlocking takes
        // effect at the next due time: with a rate of 30, a check at 12 s puts the next one after
        // 42 s.
        nextCheckTime_ = time.time + EventBatchSendRate;
        if (!LockSendEvents) CheckCache();
    }
    // Written whether or not the service is reachable: memory does not survive a kill.
    if (EventBatchList.size() >= static_cast<size_t>(BatchSize()) && time.time >= nextWriteTry_) {
        ZelkorAPIDebug::LogMessage(
            *this, "EventBatchList Count: " + std::to_string(EventBatchList.size()));
        // A failed write waits at least one second, so a rate of 0.2 waits 1 s and a rate of 30
        // waits 30 s. Meanwhile events keep gathering in the list. Success sets no delay, and the
        // next full batch is written at once.
        if (!WriteBatchFile()) nextWriteTry_ = time.time + std::max(1.0f, EventBatchSendRate);
    }
}

void ZelkorAPIEvents::OnApplicationQuit() {
    quitting_ = true;  // memory ends with the process: a failed write now loses the events
    // Recorded before the write, so that the session end is part of the last batch.
    EndSessionEvent();
    WriteBatchFile();
}

void ZelkorAPIEvents::CheckCache() {
    engine::Runtime& rt = GetRuntime();
    // A replay between two files has no upload in flight; a second one would send them twice.
    if (replayId_ && rt.Sequences().IsRunning(replayId_)) return;
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::directory_iterator it(cachePath_, ec), end; !ec && it != end; it.increment(ec)) {
        // A link is not followed: it could hand another file's contents to the service.
        std::error_code typeError;
        const fs::file_type type = it->symlink_status(typeError).type();
        if (type == fs::file_type::regular)
            files.push_back(it->path().string());
        else if (type == fs::file_type::symlink)
            SkipOnce(it->path().string(), "a link");
        else if (type != fs::file_type::not_found)
            SkipOnce(it->path().string(), "not a regular file");
    }
    // Files found before the listing failed are still replayed below.
    if (ec) rt.GetLog().Error("cannot list the event cache " + cachePath_ + ": " + ec.message());
    if (files.empty()) return;
    ZelkorAPIDebug::LogMessage(*this, "Custom event cache found");
    // The id is what the test at the top uses to see that this replay is still running.
    replayId_ = StartSequence(Replay(std::move(files)));
}

namespace {

// The files one after another, on the service client (so the uploads end with it). Each
// upload is awaited in place, so the next one starts in the frame the previous answer came.
engine::Sequence UploadFiles(ZelkorAPI& api, std::vector<std::string> files) {
    // The list is a by-value parameter and so lives in the coroutine frame; a reference could
    // dangle once the first upload suspends.
    for (const std::string& file : files) {
        engine::Result<std::string> text = platform::DataFile::ReadAll(file);
        // An unreadable file stays in the cache for a later check, and the files after it still
        // get their turn.
        if (!text) {
            if (engine::Runtime* rt = engine::Runtime::CurrentOrNull())
                rt->GetLog().Warning("event cache file skipped: " + text.Error());
            continue;
        }
        // Both callbacks hold their own copy of the path, so they do not depend on the loop or the
        // list.
        auto onSuccess = [file] {
            std::error_code ec;
            // remove also returns false when the file was already gone; that leaves ec clear and
            // is no error.
            if (!fs::remove(file, ec) && ec)
                if (engine::Runtime* rt = engine::Runtime::CurrentOrNull())
                    rt->GetLog().Error("cannot delete the uploaded event batch " + file + ": " +
                                       ec.message());
        };
        // Only counts and logs; removing the file is left to onSuccess. A 204 counts as delivered,
        // and codes outside 2xx are split by BatchSettled into refused for good and kept.
        auto onAnswer = [file](long status) {
            engine::Runtime* rt = engine::Runtime::CurrentOrNull();
            if (!rt) return;
            UploadTally& tally = rt->ClassState<UploadTally>();
            if (status >= 200 && status < 300) {
                ++tally.delivered;
            } else if (ZelkorAPI::BatchSettled(status)) {
                ++tally.refused;
                rt->GetLog().Warning("event batch refused for good by the service (status " +
                                     std::to_string(status) + "), deleted: " + file);
            } else {
                ++tally.keptRefused;
                if (status == 413)
                    rt->GetLog().Warning(
                        "event batch too large for the service (413): kept, not deleted: " + file);
            }
        };
        engine::Sequence upload = api.SendCustomEventBatch(
            std::move(*text), onSuccess, [] {}, onAnswer);
        co_await upload;
    }
}

}  // namespace

// The uploads run as a sequence of the service client, while this one only waits for them. The
// wait matters: it keeps replayId_ running until the last file is done, and that is what stops
// CheckCache from sending the same files again.
engine::Sequence ZelkorAPIEvents::Replay(std::vector<std::string> files) {
    engine::SequenceRunner& runner = GetRuntime().Sequences();
    ZelkorAPI* api = ZelkorAPI::Instance();
    if (!api) {
        GetRuntime().GetLog().Warning("no service client: the event cache waits");
        // The files stay where they are, and a later check tries them again.
        co_return;
    }
    const uint64_t id = api->StartSequence(UploadFiles(*api, std::move(files)));
    if (runner.IsRunning(id)) {
        // A named awaiter: g++ 12 frees a temporary one twice when the frame dies.
        engine::Until ended{[&runner, id] { return !runner.IsRunning(id); }};
        co_await ended;
    }
}

// True only if every piece reached a file. On failure the pieces already written leave the list
// and the rest stays for the next try, so no event is written twice or skipped.
bool ZelkorAPIEvents::WriteBatchFile() {
    engine::Runtime& rt = GetRuntime();
    ZelkorAPIDebug::LogMessage(*this, "Writing custom event batch");
    // Retries come about once a second while the disk stays full: the first failure is
    // reported, then only the recovery; a failure at quit always, as it loses the events.
    auto failed = [&](const std::string& line) {
        if (writeFailures_++ == 0 || quitting_) rt.GetLog().Error(line);
        return false;
    };
    // OnCreated returns before setting the path when its claim fails, so it is filled in here if
    // needed.
    if (cachePath_.empty()) cachePath_ = rt.App().PersistentDataPath() + "/Cache";
    // The floor of 64 also catches negative settings: -1 cast to size_t would be the largest value
    // and switch the splitting off.
    auto pieces = AppCustomEvent::BatchJsonPieces(
        EventBatchList, static_cast<size_t>(std::max(MaxBatchFileBytes, 64)));
    size_t written = 0;  // events, from the front of the list
    std::string problem;
    const engine::Status folders = EnsureFolders();
    bool ok = folders.IsOk();
    if (!ok) problem = folders.Error();
    for (size_t i = 0; ok && i < pieces.size(); ++i) {
        // Each piece gets a new random name, so it does not replace a batch still waiting for
        // upload.
        std::optional<std::string> guid = platform::Guid::NewText();
        if (!guid) {
            problem = "no random name";
            ok = false;
            break;
        }
        // CheckCache takes any regular file in this folder whatever its name, so a batch must not
        // appear here half written.
        const fs::path path = fs::path(cachePath_) / ("ebatch" + *guid + ".txt");
        // Batch files hold what the rider did: for this user's eyes only.
        if (const engine::Status w =
                platform::DataFile::WriteAtomically(path, pieces[i].first, 0600);
            !w) {
            problem = w.Error();
            ok = false;
            break;
        }
        written += pieces[i].second;
    }
    // Pieces are cut in recording order, so the written events are exactly the front of the list.
    // With pieces of 4, 4 and 2 events and a failure on the second, 4 are erased and 6 stay.
    EventBatchList.erase(EventBatchList.begin(),
                         EventBatchList.begin() + static_cast<std::ptrdiff_t>(written));
    if (!ok) {
        const size_t left = EventBatchList.size();
        if (quitting_) {
            UploadTally& tally = rt.ClassState<UploadTally>();
            tally.eventsLost += static_cast<int>(left);
            // One for each failed write at quit, however many pieces were left; eventsLost holds
            // the number of events.
            ++tally.batchesLost;
        }
        return failed("event batch not written, " + std::to_string(left) +
                      (quitting_ ? " events lost at quit" : " events kept in memory") + ": " +
                      problem);
    }
    // Logged before the reset below, because the message uses the count.
    if (writeFailures_ > 0)
        rt.GetLog().Info("event batch written after " + std::to_string(writeFailures_) +
                         " failed tries");
    writeFailures_ = 0;
    return true;
}

void ZelkorAPIEvents::SendCustomEvent(wire::EventType eventType,
                                      const std::vector<std::string>& eventParams,
                                      std::string_view advGuid) {
    // Filled up to at least ten entries: 3 parameters leave 7 unset, while 12 are all passed on
    // and the overload below takes the first 10.
    Params params(std::max<size_t>(10, eventParams.size()));
    for (size_t i = 0; i < eventParams.size(); ++i) params[i] = eventParams[i];
    SendCustomEvent(static_cast<std::int32_t>(eventType), params, advGuid);
}

// Touches neither disk nor network. The ids and the date are read now, so an event uploaded in a
// later run still carries the values from when it happened.
void ZelkorAPIEvents::SendCustomEvent(std::int32_t eventType, const Params& eventParams,
                                      std::string_view advGuid) {
    ZelkorAPIDebug::LogMessage(*this, "Event type: " + wire::EventTypeName(eventType));
    AppCustomEvent e;
    e.deviceToken = OrNull(ZelkorAPI::DeviceToken());
    e.eventType = eventType;
    e.sessionGuid = ZelkorAPI::SessionGuid();
    e.appId = OrNull(ZelkorAPI::AppGuid());
    e.installationGuid = OrNull(ZelkorAPI::InstallationGuid());
    e.userGuid = OrNull(ZelkorAPI::UserGuid());
    // Not passed through OrNull: an empty advGuid, as EndSessionEvent gives, goes out as "" and
    // not as null.
    e.advGuid = std::string(advGuid);
    // Missing entries stay null instead of reading past the list.
    for (size_t i = 0; i < e.params.size() && i < eventParams.size(); ++i)
        e.params[i] = eventParams[i];
    e.createdAt = ZelkorAPI::GetFormattedW3CDate();
    EventBatchList.push_back(std::move(e));
}

// Stores "FirstSession" if there is no marker yet. It stays until EndSessionEvent replaces it, so
// a run that never gets that far leaves the next one marked as first too.
std::string ZelkorAPIEvents::SessionMarker() {
    engine::SettingsStore& settings = GetRuntime().Settings();
    if (!settings.HasKey(kSessionKey)) settings.SetString(kSessionKey, "FirstSession");
    return settings.GetString(kSessionKey);
}

void ZelkorAPIEvents::StartSessionEvent() {
    SendCustomEvent(wire::EventType::SessionStart, {SessionMarker()});
}

void ZelkorAPIEvents::EndSessionEvent() {
    Params params(10);
    // Index 1 is left unset; index 2 takes the session length in whole seconds, cut and not
    // rounded, so 75.9 becomes "75".
    params[0] = SessionMarker();
    params[2] = std::to_string(static_cast<long long>(std::trunc(sessionTimer_)));
    SendCustomEvent(static_cast<std::int32_t>(wire::EventType::SessionEnd), params, "");
    // Changed only after the marker was read above, so the end of the first session still says
    // "FirstSession", like its start.
    GetRuntime().Settings().SetString(kSessionKey, "NextSession");
}

}  // namespace events
