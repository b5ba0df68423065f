#pragma once

#include <string>
#include <vector>

#include "platform/http/HttpHeader.h"
#include "platform/http/HttpMethod.h"

namespace platform {

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    std::vector<HttpHeader> headers;
    // Raw bytes, sent as they are for POST; ignored for GET.
    std::string body;
};

}  // namespace platform
