#pragma once

#include <string>
#include <utility>
#include <vector>

namespace devservice {

// One HTTP reply; the connection layer adds the framing headers and writes it in one piece.
struct OutgoingReply {
    int status = 200;
    std::string contentType;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // Ends the connection after this reply.
    bool close = false;
    // For the service's own log only, never sent: what went wrong inside (a database error
    // can quote another client's data).
    std::string logDetail;
};

}  // namespace devservice
