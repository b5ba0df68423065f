#pragma once

#include <cstddef>
#include <string_view>

#include "devservice/IncomingRequest.h"

namespace devservice {

// Reads the request line and headers at the front of the bytes a connection has received so
// far. Strict: CRLF line ends, token names, no folded lines, origin-form targets, HTTP/1.0 or
// HTTP/1.1. Refuses a head that grows past its caps as soon as the bytes show it, so a flood
// is never held whole.
class RequestHeadParser {
  public:
    struct Limits {
        size_t maxHeadBytes = 16 * 1024;  // request line, headers and the blank line
        size_t maxHeaderCount = 64;
    };

    enum class Status { NeedMore, Done, Malformed, TooLarge };

    struct Result {
        Status status = Status::NeedMore;
        size_t headBytes = 0;  // with Done: where the body begins
    };

    static Result Parse(std::string_view received, const Limits& limits, IncomingRequest& out);
};

}  // namespace devservice
