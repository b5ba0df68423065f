// The service's Authorization check on any header value, with and without a body.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "devservice/RequestAuthenticator.h"
#include "wire/RequestSignature.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built on the first input and kept for the process, so later runs pay only for the checks.
    static const devservice::RequestAuthenticator auth({{"app-1", "client-secret-Zq81"}}, 300);
    const std::string_view value(reinterpret_cast<const char*>(data), size);
    (void)wire::RequestSignature::ParseAuthHeader(value);
    // A fixed clock makes a saved input give the same verdict on every replay, whatever the day.
    const platform::UtcTime now{1'800'000'000, 0};
    (void)auth.CheckHead(value, now);
    devservice::RequestAuthenticator::Request r;
    r.verb = "POST";
    r.path = "/v3/events/batch";
    // The same bytes are body and header value at once.
    r.body = value;
    r.authorization = value;
    (void)auth.Check(r, now);
    return 0;
}
