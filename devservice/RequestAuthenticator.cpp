/*
 * Decides whether a request comes from a known client, at two depths. CheckHead looks only at the
 * Authorization header and the clock; Check also recomputes the signature from the client's secret
 * and the request's verb, path, query and body. Both begin with a refusing verdict and turn it to
 * accepted after the last test, so an early return is a refusal.
 */
#include "devservice/RequestAuthenticator.h"

#include <limits>

#include "wire/RequestSignature.h"

namespace devservice {

RequestAuthenticator::Verdict RequestAuthenticator::CheckHead(std::string_view authorization,
                                                              platform::UtcTime now) const {
    using wire::RequestSignature;
    Verdict v;
    v.failure = "InvalidSign";
    auto header = wire::RequestSignature::ParseAuthHeader(authorization);
    if (!header || header->algorithm != wire::RequestSignature::kAlgorithm) return v;
    if (header->timestamp > std::numeric_limits<std::int32_t>::max()) return v;
    if (clients_.count(header->clientId) == 0) return v;
    // Both ends of the window are included: with 300 seconds allowed, a header stamped 1000 passes
    // while the clock reads 700 to 1300.
    const std::int64_t skew = header->timestamp - now.unixSeconds;
    if (skew > skewSeconds_ || skew < -skewSeconds_) {
        v.failure = "RequestExpired";
        return v;
    }
    v.accepted = true;
    v.clientId = header->clientId;
    v.failure.clear();
    return v;
}

RequestAuthenticator::Verdict RequestAuthenticator::Check(const Request& request,
                                                          platform::UtcTime now) const {
    using wire::RequestSignature;
    Verdict v;
    v.failure = "InvalidSign";
    auto header = wire::RequestSignature::ParseAuthHeader(request.authorization);
    if (!header || header->algorithm != wire::RequestSignature::kAlgorithm) return v;
    // The app's timestamp is a signed 32-bit number; nothing larger can carry its signature.
    if (header->timestamp > std::numeric_limits<std::int32_t>::max()) return v;
    auto client = clients_.find(header->clientId);
    if (client == clients_.end()) return v;

    wire::RequestSignature::Inputs in;
    in.clientId = header->clientId;
    in.clientSecret = client->second;
    in.body = request.body;
    in.verb = request.verb;
    in.path = request.path;
    in.query = request.query;
    in.timestamp = static_cast<std::int32_t>(header->timestamp);
    const std::string expected = wire::RequestSignature::Signature(in);
    // An empty expected signature is refused outright, so an empty one in the header cannot match
    // it.
    if (expected.empty() || !wire::RequestSignature::SameSignature(expected, header->signature))
        return v;

    // The clock is compared only after the signature matched, so `RequestExpired` goes to a caller
    // who holds the secret.
    const std::int64_t skew = header->timestamp - now.unixSeconds;
    if (skew > skewSeconds_ || skew < -skewSeconds_) {
        v.failure = "RequestExpired";
        return v;
    }
    v.accepted = true;
    v.clientId = header->clientId;
    v.failure.clear();
    return v;
}

}  // namespace devservice
