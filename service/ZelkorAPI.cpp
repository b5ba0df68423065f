/*
 * Runs the service client: start-up, request signing and the requests themselves. OnCreated takes
 * over the settings and calls Init, which pings the service; whatever the answer,
 * AfterNetworkCheck makes a session id and AdvertWait holds the start scene until progress reaches
 * 1 or time runs out. OnInitializedEvent then records usage events, loads the next scene and tells
 * the subscribers. Requests go through BuildRequest, which stamps and signs, and then a
 * ServiceCall that the sequence awaits. The static accessors share one ZelkorAPIState per runtime.
 */
#include "service/ZelkorAPI.h"

#include <limits>

#include "engine/core/Application.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SettingsStore.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Waits.h"
#include "localization/LocalizationController.h"
#include "platform/Guid.h"
#include "platform/UtcFormat.h"
#include "service/IStartupAdvert.h"
#include "service/IUsageEvents.h"
#include "service/ServiceCall.h"
#include "service/ServiceHost.h"
#include "service/ServiceSettings.h"
#include "service/ZelkorAPIDebug.h"
#include "wire/EventType.h"
#include "wire/RequestSignature.h"
#include "wire/ServiceEnvelope.h"

namespace service {

namespace {

// Longest wait for progress while no advert has started.
constexpr double kAdvertWaitSeconds = 30.0;
constexpr std::string_view kContentType = "application/json; charset=UTF-8";

// Data behind the static accessors. It belongs to the runtime rather than to the component, so
// subscriptions can be made before a client exists.
struct ZelkorAPIState {
    engine::Ref<ZelkorAPI> instance;
    bool networkAvailable = false;
    std::string deviceToken, userGuid, installationGuid, sessionGuid, appGuid;
    ZelkorAPI::ProgressNotification progress;
    ZelkorAPI::SenderNotification initialized;
    engine::InterfaceRef<IUsageEvents> usageEvents;
};

ZelkorAPIState& State() { return engine::Runtime::Current().ClassState<ZelkorAPIState>(); }

const char* TrueFalse(bool b) { return b ? "True" : "False"; }

// The verb goes into the signature, so it must match the method that is sent. Everything other
// than Post is signed as GET.
const char* Verb(platform::HttpMethod m) {
    return m == platform::HttpMethod::Post ? "POST" : "GET";
}

// Clears the tracker's upload lock however the upload sequence ends, stopped ones included.
struct UploadLock {
    UploadLock() {
        // The tracker is looked up again at each end rather than kept, so one that goes away
        // during an upload is not touched.
        if (IUsageEvents* e = ZelkorAPI::UsageEvents()) e->SetLockSendEvents(true);
    }
    ~UploadLock() {
        if (IUsageEvents* e = ZelkorAPI::UsageEvents()) e->SetLockSendEvents(false);
    }
    UploadLock(const UploadLock&) = delete;
    UploadLock& operator=(const UploadLock&) = delete;
};

// Accepts ASCII letters only: "English" passes, while "en-US" fails on the hyphen and an empty
// name is refused.
bool PlainLanguageName(std::string_view language) {
    if (language.empty()) return false;
    for (char c : language)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

}  // namespace

ZelkorAPI::ZelkorAPI() = default;
ZelkorAPI::~ZelkorAPI() = default;

void ZelkorAPI::Describe(engine::TypeBuilder<ZelkorAPI>& t) {
    t.Field("ClientID", &ZelkorAPI::ClientID);
    t.Field("loadProgress", &ZelkorAPI::loadProgress);
    t.Field("showAdd", &ZelkorAPI::showAdd);
    t.Method("Init", &ZelkorAPI::Init);
    t.Method("OnInitializedEvent", &ZelkorAPI::OnInitializedEvent);
    t.Method("OnInitializationProgressEvent", &ZelkorAPI::OnInitializationProgressEvent);
}

ZelkorAPI* ZelkorAPI::Instance() { return State().instance.Get(); }
bool ZelkorAPI::NetworkAvailable() { return State().networkAvailable; }
const std::string& ZelkorAPI::DeviceToken() { return State().deviceToken; }
const std::string& ZelkorAPI::UserGuid() { return State().userGuid; }
const std::string& ZelkorAPI::InstallationGuid() { return State().installationGuid; }
const std::string& ZelkorAPI::SessionGuid() { return State().sessionGuid; }
const std::string& ZelkorAPI::AppGuid() { return State().appGuid; }
ZelkorAPI::ProgressNotification& ZelkorAPI::InitializationProgressEvent() {
    return State().progress;
}
ZelkorAPI::SenderNotification& ZelkorAPI::InitializedEvent() { return State().initialized; }

void ZelkorAPI::SetUsageEvents(engine::InterfaceRef<IUsageEvents> tracker) {
    State().usageEvents = std::move(tracker);
}

IUsageEvents* ZelkorAPI::UsageEvents() {
    engine::Runtime* rt = engine::Runtime::CurrentOrNull();
    // UploadLock's destructor comes through here too and may run when no runtime is current, so
    // this returns null instead of going through State().
    if (!rt) return nullptr;
    return rt->ClassState<ZelkorAPIState>().usageEvents.Get();
}

// The user name and both statuses live in the settings store and are read from there on each call;
// the setters below write the same keys.
std::string ZelkorAPI::UserName() const { return GetRuntime().Settings().GetString("UserName"); }
std::string ZelkorAPI::CurrentUserStatus() const {
    return GetRuntime().Settings().GetString("UserStatus");
}
std::string ZelkorAPI::CurrentDeviceStatus() const {
    return GetRuntime().Settings().GetString("DeviceStatus");
}
void ZelkorAPI::SetUserName(std::string_view name) {
    GetRuntime().Settings().SetString("UserName", name);
}
void ZelkorAPI::SetCurrentUserStatus(std::string_view status) {
    GetRuntime().Settings().SetString("UserStatus", status);
}
void ZelkorAPI::SetCurrentDeviceStatus(std::string_view status) {
    GetRuntime().Settings().SetString("DeviceStatus", status);
}

// ---- Start-up -------------------------------------------------------------------------------

void ZelkorAPI::OnCreated() {
    ZelkorAPIDebug::LogMessage(*this, "Awake");
    ZelkorAPIState& s = State();
    engine::SingleInstance::Claim(s.instance, *this);  // a second one goes at the end of the frame
    Owner().SetSurvivesLoads(true);

    const ServiceSettings& settings = GetRuntime().ClassState<ServiceSettings>();
    // An id already set on the component wins over the configured one.
    if (ClientID.empty()) ClientID = settings.clientId;
    clientSecret_ = settings.clientSecret;
    serviceUrl_ = settings.serviceUrl;
    // Missing settings only cause a warning. The start-up goes on, since a failed ping does not
    // hold it up.
    if (serviceUrl_.empty() || ClientID.empty() || clientSecret_.empty())
        GetRuntime().GetLog().Warning(
            "the service client has no service URL, client id or client secret configured; "
            "its requests will fail");

    if (!initialized_) Init();
    _localizationController = std::make_unique<localization::LocalizationController>(*this);
    _localizationController->Init();
}

void ZelkorAPI::Init() {
    ZelkorAPIDebug::LogMessage(*this, "Init");
    Owner().SetSurvivesLoads(true);
    ZelkorAPIDebug::LogMessage(*this, "Getting network availability");
    // AfterNetworkCheck runs whether or not the service answered, so being offline cannot stop the
    // start-up.
    StartSequence(GetNetworkStatus([this] { AfterNetworkCheck(); }));
}

void ZelkorAPI::AfterNetworkCheck() {
    // The id is made before AdvertWait, because the session event is sent when that wait ends.
    auto guid = platform::Guid::NewText();
    if (guid)
        State().sessionGuid = *guid;
    else
        GetRuntime().GetLog().Error("no random source for the session id; it stays empty");
    StartSequence(AdvertWait());
}

engine::Sequence ZelkorAPI::AdvertWait() {
    engine::Runtime& rt = GetRuntime();
    const double start = rt.GetTime().time;
    // Both values are reset before InitializeAds, which may set them; a later reset would wipe out
    // an advert that has already started.
    showAdd = false;
    loadProgress = 0.0f;
    OnInitializationProgressEvent(0.1f);
    if (IStartupAdvert* advert = rt.FindObjectOfType<IStartupAdvert>())
        advert->InitializeAds();
    else
        rt.GetLog().Warning("the start scene has no advert component; the start-up waits " +
                            std::to_string(static_cast<int>(kAdvertWaitSeconds)) + " s");
    // Awaiters are named throughout: g++ 12 frees a temporary one twice when the frame dies.
    engine::Until ended{[this, &rt, start] {
        // Full progress ends the wait at once. Otherwise, with a start at 5 s, it ends just after
        // 35 s, unless showAdd is set: a running advert lifts the time limit and only progress can
        // then end the wait.
        return loadProgress >= 1.0f || (rt.GetTime().time - start > kAdvertWaitSeconds && !showAdd);
    }};
    co_await ended;
    OnInitializedEvent();
    // Set after the event, so subscribers called from it run while the flag is still false.
    initialized_ = true;
}

void ZelkorAPI::OnInitializationProgressEvent(float progress) {
    ProgressNotification& n = State().progress;
    // With no subscriber the call changes nothing: loadProgress is not updated either, so
    // AdvertWait then depends on its time limit.
    if (n.Count() == 0) return;
    // Stored before the raise, so listeners that read the field see the new value.
    loadProgress = progress;
    n.Raise(*this, InitializationProgressEventArgs{loadProgress});
}

void ZelkorAPI::OnInitializedEvent() {
    engine::Runtime& rt = GetRuntime();
    // Listeners see full progress before the scene change is requested, also when the wait ended
    // by time.
    OnInitializationProgressEvent(1.0f);
    IUsageEvents* events = UsageEvents();
    // The session event goes out ahead of the gamepad event.
    if (events) events->StartSessionEvent();
    // One reported joystick name is enough to count as a gamepad.
    const bool gamepad = !ServiceHost::Of(rt).JoystickNames().empty();
    if (events)
        events->SendCustomEvent(static_cast<std::int32_t>(wire::EventType::Gamepad),
                                {gamepad ? "Yes" : "No"}, "");
    if (!events)
        rt.GetLog().Warning("no usage event tracker: the start-up events are not recorded");
    ZelkorAPIDebug::LogMessage(*this, std::string("Gamepad availability: ") + TrueFalse(gamepad));
    rt.GetLog().Error(std::string("net ") + TrueFalse(NetworkAvailable()));
    // Scenes follow the build order: from index 0 this loads index 1.
    rt.Scenes().LoadScene(rt.Scenes().ActiveSceneBuildIndex() + 1);
    // Comes last, so subscribers are told after the usage events and the load request.
    State().initialized.Raise(*this);
}

// ---- Signing --------------------------------------------------------------------------------

std::int32_t ZelkorAPI::GetTimestamp() const {
    const std::int64_t s =
        platform::UtcFormat::WholeUnixSeconds(ServiceHost::Of(GetRuntime()).Clock().Now());
    // Past 2038 the field cannot hold the time; the service then refuses the stamp.
    if (s > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    // A clock set before 1970 gives 0 rather than a negative stamp.
    if (s < 0) return 0;
    return static_cast<std::int32_t>(s);
}

std::string ZelkorAPI::GetHashMD5(std::string_view text) {
    return wire::RequestSignature::Md5Hex(text);
}

std::array<std::uint8_t, 32> ZelkorAPI::HashHMAC(std::string_view key, std::string_view message) {
    return wire::RequestSignature::HmacSha256(key, message)
        .value_or(std::array<std::uint8_t, 32>{});
}

// Uses currentTimestamp as it stands and does not take a new one, so the stamp must be set before
// the call. GetAuthHeaderSignature works from the same inputs, and the two agree only while the
// stamp is unchanged.
std::string ZelkorAPI::GetSignature(std::string_view body, std::string_view verb,
                                    std::string_view path, std::string_view query) const {
    return wire::RequestSignature::Signature(
        {ClientID, clientSecret_, body, verb, path, query, currentTimestamp});
}

std::string ZelkorAPI::GetAuthHeaderSignature(std::string_view body, std::string_view verb,
                                              std::string_view path, std::string_view query) const {
    return wire::RequestSignature::AuthHeader(
        {ClientID, clientSecret_, body, verb, path, query, currentTimestamp});
}

// Static, so it takes the clock from the current runtime instead of the component's own.
std::string ZelkorAPI::GetFormattedW3CDate() {
    return platform::UtcFormat::W3CDateMilliseconds(
        ServiceHost::Of(engine::Runtime::Current()).Clock().Now());
}

platform::HttpRequest ZelkorAPI::BuildRequest(platform::HttpMethod method, std::string_view path,
                                              std::string_view query, std::string_view body,
                                              bool stampTimestamp) {
    // Must come before the signing below, which reads currentTimestamp. When stampTimestamp is
    // false, the stamp of an earlier request is used again.
    if (stampTimestamp) currentTimestamp = GetTimestamp();
    platform::HttpRequest request;
    request.method = method;
    request.url = serviceUrl_;
    // Path and query are appended unescaped, so callers must pass text that is fit for a URL. Path
    // "/v3/translations/menu" with query "language=English" ends as
    // "/v3/translations/menu?language=English".
    request.url += path;
    if (!query.empty()) {
        request.url += '?';
        request.url += query;
    }
    // A GET carries no body, whatever the caller passed. The same text is signed and sent, or the
    // signature would not match the request.
    const std::string_view sentBody =
        method == platform::HttpMethod::Post ? body : std::string_view();
    request.headers.push_back({"Content-Type", std::string(kContentType)});
    // The query is signed without the question mark that the URL has.
    request.headers.push_back(
        {"Authorization", GetAuthHeaderSignature(sentBody, Verb(method), path, query)});
    request.body = std::string(sentBody);
    return request;
}

// Sends one request and copies the outcome into response, which the caller shares. The call lives
// in this sequence's frame, so stopping the sequence cancels the request.
engine::Sequence ZelkorAPI::Exchange(platform::HttpRequest request,
                                     std::shared_ptr<platform::HttpResponse> response) {
    ServiceCall call(ServiceHost::Of(GetRuntime()).Http(), std::move(request));
    engine::WaitWork answered = call.Wait();
    co_await answered;
    // Copied out because the call and its State end with this frame.
    if (response) *response = call.Response();
}

// ---- Requests -------------------------------------------------------------------------------

engine::Sequence ZelkorAPI::GetNetworkStatus(std::function<void()> onComplete) {
    constexpr std::string_view kPath = "/v3/_ping";
    auto response = std::make_shared<platform::HttpResponse>();
    engine::Sequence exchange =
        Exchange(BuildRequest(platform::HttpMethod::Get, kPath, "", ""), response);
    co_await exchange;
    ZelkorAPIState& s = State();
    // Only a missing reply counts as a transport failure. An HTTP error status still has a body
    // and is judged by its envelope.
    if (!response->received) {
        s.networkAvailable = false;
        // The flag is set first, so the callback can rely on NetworkAvailable().
        if (onComplete) onComplete();
        ZelkorAPIDebug::DebugHTTPException(*response, kPath);
    } else {
        ZelkorAPIDebug::DebugHTTPResponse(*response, kPath);
        const wire::ServiceEnvelope env = wire::ServiceEnvelope::Read(response->body);
        // Points into env.data, which stays alive to the end of this block; null means there is no
        // usable value.
        const nlohmann::json* ping = nullptr;
        if (env.success && env.data.is_object()) {
            auto it = env.data.find("ping");
            if (it != env.data.end() && it->is_number_integer()) ping = &*it;
        }
        if (ping) {
            // Any integer other than 0 means available: {"ping": 1} gives true and {"ping": 0}
            // false. The text "1" is not an integer and is treated as unavailable.
            s.networkAvailable = ping->is_number_unsigned() ? ping->get<std::uint64_t>() != 0
                                                            : ping->get<std::int64_t>() != 0;
        } else {
            ZelkorAPIDebug::LogMessage(*this, "Server unavailable");
            if (env.message) ZelkorAPIDebug::LogMessage(*this, *env.message);
            s.networkAvailable = false;
        }
        if (onComplete) onComplete();
    }
    ZelkorAPIDebug::LogMessage(*this,
                               std::string("Network available:") + TrueFalse(NetworkAvailable()));
    // Raised on both paths, after onComplete has already run.
    NetworkStatusChecked.Raise(*this);
}

// Tells whether a batch needs no further upload: 200 and 404 settle it, while 429, 500 and a
// redirect such as 302 do not.
bool ZelkorAPI::BatchSettled(long statusCode) {
    if (statusCode >= 200 && statusCode < 300) return true;
    // Refused for good; the others (auth, time-out, too large, rate limit) may pass later.
    if (statusCode >= 400 && statusCode < 500)
        return statusCode != 401 && statusCode != 403 && statusCode != 408 && statusCode != 413 &&
               statusCode != 429;
    return false;
}

engine::Sequence ZelkorAPI::SendCustomEventBatch(std::string batch, std::function<void()> onSuccess,
                                                 std::function<void()> onFail,
                                                 std::function<void(long)> onAnswer) {
    constexpr std::string_view kPath = "/v3/events/batch";
    // Uses a ServiceCall directly instead of Exchange, since the status code is needed and the
    // call can stay in this frame.
    ServiceCall call(ServiceHost::Of(GetRuntime()).Http(),
                     BuildRequest(platform::HttpMethod::Post, kPath, "", batch));
    // Held until the sequence ends, so the callbacks below still run with the tracker locked.
    // Being declared after call, it is released before call is destroyed.
    UploadLock lock;
    engine::WaitWork answered = call.Wait();
    co_await answered;
    const platform::HttpResponse& response = call.Response();
    if (!response.received) {
        ZelkorAPIDebug::DebugHTTPException(response, kPath);
        if (onFail) onFail();
    } else {
        ZelkorAPIDebug::DebugHTTPResponse(response, kPath);
        // Reports the raw status before the batch is judged, for success and refusal alike.
        if (onAnswer) onAnswer(response.statusCode);
        // A batch refused for good also takes the onSuccess path, because sending it again would
        // not help.
        if (BatchSettled(response.statusCode)) {
            if (onSuccess) onSuccess();
        } else {
            ZelkorAPIDebug::LogMessage(*this, "Event batch kept for a later upload (status " +
                                                  std::to_string(response.statusCode) + ")");
            if (onFail) onFail();
        }
    }
}

// Fetches the menu translations for one language and hands the reply to onSuccess. A bad name, a
// missing reply or a refusal with a message leads to onFail.
engine::Sequence ZelkorAPI::GetLocalization(std::string language,
                                            std::function<void(const std::string&)> onSuccess,
                                            std::function<void()> onFail) {
    constexpr std::string_view kPath = "/v3/translations/menu";
    if (!PlainLanguageName(language)) {
        // The name goes into the URL and into a cache file name unescaped.
        GetRuntime().GetLog().Error("not a language name: '" + language + "'");
        if (onFail) onFail();
        co_return;
    }
    auto response = std::make_shared<platform::HttpResponse>();
    engine::Sequence exchange =
        Exchange(BuildRequest(platform::HttpMethod::Get, kPath, "language=" + language, "", false),
                 response);
    co_await exchange;
    if (!response->received) {
        ZelkorAPIDebug::DebugHTTPException(*response, kPath);
        if (onFail) onFail();
        co_return;
    }
    ZelkorAPIDebug::DebugHTTPResponse(*response, kPath);
    const wire::ServiceEnvelope env = wire::ServiceEnvelope::Read(response->body);
    if (env.success) {
        // The callback gets the whole reply text, envelope included, and has to take out the data
        // itself.
        if (onSuccess) onSuccess(response->body);
    } else if (env.message) {
        if (onFail) onFail();
    } else {
        GetRuntime().GetLog().Error(
            "the " + language +
            " translation reply is neither a success nor a failure with a message; no table is "
            "loaded in this run");
    }
}

}  // namespace service
