/*
 * Signs the device in, then queues the fetch of the user's information. The exchange is awaited
 * first; a transport failure or a refusal ends the sequence through onFail. On success the device
 * status is stored and a new HttpRequestChain runs UserInfoRequest, after which the caller's
 * onSuccess is called.
 */
#include "service/SigninDevice.h"

#include <memory>

#include "engine/core/Runtime.h"
#include "platform/http/HttpResponse.h"
#include "service/HttpRequestChain.h"
#include "service/UserInfoRequest.h"
#include "service/ZelkorAPI.h"
#include "service/ZelkorAPIDebug.h"
#include "service/ZelkorAPIDeviceInfo.h"
#include "wire/ServiceEnvelope.h"

namespace service {

engine::Sequence SigninDevice(ZelkorAPI& api, std::string email, std::string password,
                              std::function<void()> onSuccess, SigninFail onFail) {
    constexpr std::string_view kPath = "/v3/users/signin/device";
    const std::string body = ZelkorAPIDeviceInfo::SigninData{std::move(email), std::move(password),
                                                             ZelkorAPI::DeviceToken()}
                                 .ToJson();
    // Shared between this sequence and the exchange, which fills it before the wait ends.
    auto response = std::make_shared<platform::HttpResponse>();
    engine::Sequence exchange =
        api.Exchange(api.BuildRequest(platform::HttpMethod::Post, kPath, "", body), response);
    co_await exchange;

    if (!response->received) {
        // The panel shows this: a sentence a person can read, never empty. The transport's own
        // text, with host and port, goes to the log below.
        const std::string reason =
            response->reason.empty() ? "The service could not be reached." : response->reason;
        if (onFail) onFail(std::string(), reason);
        ZelkorAPIDebug::DebugHTTPException(*response, kPath);
        co_return;
    }
    const wire::ServiceEnvelope env = wire::ServiceEnvelope::Read(response->body);
    // The envelope decides, not the HTTP status: a reply that is not JSON also lands here.
    if (!env.success) {
        if (env.message) ZelkorAPIDebug::LogMessage(api, *env.message);
        // nullopt tells the caller that a reply did arrive.
        if (onFail) onFail(env.Code(), std::nullopt);
        co_return;
    }
    api.SetCurrentDeviceStatus("confirmed");
    ZelkorAPIDebug::DebugHTTPResponse(*response, kPath);

    engine::Runtime& rt = api.GetRuntime();
    // Each sign-in gets its own chain component, which removes itself after its last step.
    auto& chain = api.Owner().AddComponent<HttpRequestChain>();
    // The chain checks Source before it calls func, so the step is skipped if the client has gone.
    chain.Source = &api;
    ZelkorAPI* client = &api;
    ChainItem item;
    item.func = [client](ChainItem::Callback ok, ChainItem::Callback fail) {
        return UserInfoRequest(*client, std::move(ok), std::move(fail));
    };
    // These two callbacks only log; the chain moves on when the step's sequence ends.
    item.onSuccess = [&rt] { rt.GetLog().Info("UserInfoRequest: Success"); };
    item.onFail = [&rt] { rt.GetLog().Info("UserInfoRequest: Failed"); };
    chain.RequestChain.push_back(std::move(item));
    // StartChain comes last, as the step must already be queued when the chain begins.
    chain.StartChain(
        [&rt, onSuccess] {
            rt.GetLog().Info("SigninDevice: Success");
            if (onSuccess) onSuccess();
        },
        nullptr);
}

}  // namespace service
