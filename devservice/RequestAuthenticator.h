#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/UtcTime.h"

namespace devservice {

// Checks the signed Authorization header of one request against the known clients.
class RequestAuthenticator {
  public:
    struct Request {
        std::string_view verb;
        std::string_view path;   // as sent, without the query
        std::string_view query;  // as sent, without "?"
        std::string_view body;
        std::string_view authorization;
    };

    struct Verdict {
        bool accepted = false;
        std::string clientId;  // the verified caller when accepted
        std::string failure;   // "InvalidSign" or "RequestExpired" otherwise
    };

    static constexpr std::int64_t kDefaultSkewSeconds = 300;

    // clients: id -> secret (key material only).
    RequestAuthenticator(std::map<std::string, std::string> clients, std::int64_t skewSeconds)
        : clients_(std::move(clients)), skewSeconds_(skewSeconds) {}

    // What the head alone shows: the header's form, a known client, a timestamp inside the
    // window. Runs before the body is read, so a stranger's upload is refused unread.
    Verdict CheckHead(std::string_view authorization, platform::UtcTime now) const;
    // The whole check, signature over the body included.
    Verdict Check(const Request& request, platform::UtcTime now) const;
    bool Knows(const std::string& clientId) const { return clients_.count(clientId) != 0; }

  private:
    std::map<std::string, std::string> clients_;
    std::int64_t skewSeconds_;
};

}  // namespace devservice
