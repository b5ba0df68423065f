#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/HttpHeader.h"

namespace platform {

// Outcome of one exchange: either a response (any status code) or no response with a reason.
struct HttpResponse {
    bool received = false;
    long statusCode = 0;
    std::string statusText;
    std::vector<HttpHeader> headers;
    std::string body;
    // Why no response came, in the transport's own words (for the log); empty when received.
    std::string error;
    // The same as one short sentence for people, without addresses or codes.
    std::string reason;

    // First header of that name, compared case-insensitively.
    std::optional<std::string> Header(std::string_view name) const;
};

}  // namespace platform
