#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/InterfaceRef.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeBuilder.h"
#include "localization/ITranslationSource.h"
#include "platform/http/HttpRequest.h"
#include "platform/http/HttpResponse.h"
#include "service/InitializationProgressEventArgs.h"
#include "service/Notification.h"

namespace localization {
class LocalizationController;
}

namespace service {

class IUsageEvents;
class IStartupAdvert;

// The app's one connection to the maker's service and the conductor of its start: network
// check, session id, advert wait, session events, then the next scene.
class ZelkorAPI : public engine::Component, public localization::ITranslationSource {
  public:
    using ProgressNotification = Notification<ZelkorAPI&, const InitializationProgressEventArgs&>;
    using SenderNotification = Notification<ZelkorAPI&>;

    ZelkorAPI();
    ~ZelkorAPI() override;

    static void Describe(engine::TypeBuilder<ZelkorAPI>& t);

    // Class-wide (per Runtime).
    static ZelkorAPI* Instance();
    static bool NetworkAvailable();
    static const std::string& DeviceToken();
    static const std::string& UserGuid();
    static const std::string& InstallationGuid();
    static const std::string& SessionGuid();
    static const std::string& AppGuid();
    static ProgressNotification& InitializationProgressEvent();
    static SenderNotification& InitializedEvent();
    // The usage-event tracker the client talks to; empty until one registers.
    // The tracker, through its interface; the handle reads empty once the tracker is gone.
    static void SetUsageEvents(engine::InterfaceRef<IUsageEvents> tracker);
    static IUsageEvents* UsageEvents();

    // Instance fields.
    float loadProgress = 0.0f;
    bool showAdd = false;
    std::string ClientID;  // from ServiceSettings unless the scene sets it
    std::int32_t currentTimestamp = 0;
    SenderNotification NetworkStatusChecked;

    bool Initialized() const { return initialized_; }
    int PercentFillProfile() const { return percentFillProfile_; }
    bool FullProfile() const { return percentFillProfile_ == 100; }
    std::string UserName() const;
    std::string CurrentUserStatus() const;
    bool IsUserConfirmed() const { return CurrentUserStatus() == "confirm"; }
    std::string CurrentDeviceStatus() const;
    bool IsDeviceConfirmed() const { return CurrentDeviceStatus() == "confirmed"; }
    // Writers of the local records, for the sign-in requests.
    void SetUserName(std::string_view name);
    void SetCurrentUserStatus(std::string_view status);
    void SetCurrentDeviceStatus(std::string_view status);
    void SetPercentFillProfile(int percent) { percentFillProfile_ = percent; }

    localization::LocalizationController* LocalizationControllerOrNull() const {
        return _localizationController.get();
    }

    // Start-up.
    void Init();
    void OnInitializationProgressEvent(float progress);
    void OnInitializedEvent();

    // Signing.
    std::int32_t GetTimestamp() const;
    static std::string GetHashMD5(std::string_view text);
    static std::array<std::uint8_t, 32> HashHMAC(std::string_view key, std::string_view message);
    std::string GetSignature(std::string_view body, std::string_view verb, std::string_view path,
                             std::string_view query) const;
    std::string GetAuthHeaderSignature(std::string_view body, std::string_view verb,
                                       std::string_view path, std::string_view query) const;
    static std::string GetFormattedW3CDate();

    // A signed request by the common rules: URL, headers and body. With stampTimestamp false it
    // signs with the timestamp of the last request.
    platform::HttpRequest BuildRequest(platform::HttpMethod method, std::string_view path,
                                       std::string_view query, std::string_view body,
                                       bool stampTimestamp = true);
    // Sends a built request and waits; the outcome is written to `response` (kept alive by the
    // caller's sequence until it resumes).
    engine::Sequence Exchange(platform::HttpRequest request,
                              std::shared_ptr<platform::HttpResponse> response);

    // Requests.
    engine::Sequence GetNetworkStatus(std::function<void()> onComplete);
    // `onAnswer`, when given, learns the HTTP status of an answered upload before the callback.
    engine::Sequence SendCustomEventBatch(std::string batch, std::function<void()> onSuccess,
                                          std::function<void()> onFail,
                                          std::function<void(long)> onAnswer = {});
    engine::Sequence GetLocalization(std::string language,
                                     std::function<void(const std::string&)> onSuccess,
                                     std::function<void()> onFail) override;
    engine::Component& TranslationHost() override { return *this; }

    // Whether a batch upload answered with this status is settled (delivered, or refused for
    // good) so its file may go. 413 is not: the file holds events no smaller upload carries.
    static bool BatchSettled(long statusCode);

    void OnCreated() override;

  private:
    engine::Sequence AdvertWait();
    void AfterNetworkCheck();

    bool initialized_ = false;
    int percentFillProfile_ = 0;
    std::string clientSecret_;
    std::string serviceUrl_;
    std::unique_ptr<localization::LocalizationController> _localizationController;
};

}  // namespace service
