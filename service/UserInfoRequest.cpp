/*
 * Asks the service for the current user's record and copies what is usable into the client's
 * stored values. Missing or mistyped fields are passed over one by one, so a partly filled reply
 * still counts as success. On every path one of the two callbacks is called at the end, if it is
 * set.
 */
#include "service/UserInfoRequest.h"

#include <charconv>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/NumberText.h"
#include "platform/http/HttpResponse.h"
#include "service/ZelkorAPI.h"
#include "service/ZelkorAPIDebug.h"
#include "wire/ServiceEnvelope.h"

namespace service {

namespace {

// A whole number in int range, given as a JSON integer or as its decimal text.
std::optional<int> WholeNumber(const nlohmann::json& v) {
    if (v.is_number_integer()) {
        // The JSON parser stores non-negative integers as unsigned, so the two kinds are
        // range-checked apart. 3000000000 is above 2147483647 and gives nothing.
        if (v.is_number_unsigned()) {
            const auto u = v.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
                return std::nullopt;
            return static_cast<int>(u);
        }
        // Reached by signed values, such as the negatives the parser yields.
        const auto s = v.get<std::int64_t>();
        if (s < std::numeric_limits<int>::min() || s > std::numeric_limits<int>::max())
            return std::nullopt;
        return static_cast<int>(s);
    }
    if (v.is_string()) {
        const std::string& text = v.get_ref<const std::string&>();
        if (text.empty()) return std::nullopt;
        // The text "75" gives 75; text that does not parse as an int gives nothing.
        const engine::Result<int> n = engine::NumberText::Parse<int>(text);
        if (!n) return std::nullopt;
        return *n;
    }
    // Fractions end here too: 75.0 is a float in JSON terms, not an integer.
    return std::nullopt;
}

// A text value of the object; absent, null or non-text counts as missing.
std::optional<std::string> TextAt(const nlohmann::json& object, const char* key) {
    // The check comes first because find on a non-object yields only the end iterator; this also
    // covers a reply without data.
    if (!object.is_object()) return std::nullopt;
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace

engine::Sequence UserInfoRequest(ZelkorAPI& api, std::function<void()> onSuccess,
                                 std::function<void()> onFail) {
    // The label for the log helpers leaves out the user id that the real path carries.
    constexpr std::string_view kLabel = "/v3/users";
    // UserGuid is read when the sequence runs, so it must be set by then.
    const std::string path = "/v3/users/" + ZelkorAPI::UserGuid();
    auto response = std::make_shared<platform::HttpResponse>();
    engine::Sequence exchange =
        api.Exchange(api.BuildRequest(platform::HttpMethod::Get, path, "", ""), response);
    co_await exchange;

    // received is false when no reply came at all; an HTTP error with a body goes on to the
    // envelope.
    if (!response->received) {
        ZelkorAPIDebug::DebugHTTPException(*response, kLabel);
        if (onFail) onFail();
        co_return;
    }
    ZelkorAPIDebug::DebugHTTPResponse(*response, kLabel);
    const wire::ServiceEnvelope env = wire::ServiceEnvelope::Read(response->body);
    if (!env.success) {
        if (env.message) ZelkorAPIDebug::LogMessage(api, *env.message);
        if (onFail) onFail();
        co_return;
    }
    const nlohmann::json& data = env.data;
    // An absent or empty status leaves the stored one as it was.
    if (auto status = TextAt(data, "statusName"); status && !status->empty()) {
        api.SetCurrentUserStatus(*status);
        // The three known values cause a log line or a device status change; others are just
        // stored.
        if (*status == "not_confirmed")
            ZelkorAPIDebug::LogMessage(api, "User is not confirmed");
        else if (*status == "wait_confirm")
            ZelkorAPIDebug::LogMessage(api, "User is waiting confirmation");
        else if (*status == "confirm")
            api.SetCurrentDeviceStatus("confirmed");
    }
    if (data.is_object()) {
        auto it = data.find("percentFillProfile");
        if (it != data.end())
            if (auto percent = WholeNumber(*it)) api.SetPercentFillProfile(*percent);
    }
    std::string firstName, lastName;
    if (data.is_object()) {
        auto it = data.find("profile");
        if (it != data.end() && it->is_object()) {
            if (auto f = TextAt(*it, "firstname")) firstName = *f;
            if (auto l = TextAt(*it, "lastname")) lastName = *l;
        }
    }
    // Unlike the status, the name is overwritten each time: with both parts missing, a single
    // blank is stored.
    api.SetUserName(firstName + " " + lastName);
    if (onSuccess) onSuccess();
}

}  // namespace service
