// The service's request head parser and chunked decoder on any received bytes: the head is
// read as the bytes arrive, then whatever follows it is decoded as a chunked body.
#include <cstddef>
#include <cstdint>
#include <string>

#include "devservice/ChunkedDecoder.h"
#include "devservice/IncomingRequest.h"
#include "devservice/RequestHeadParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const devservice::RequestHeadParser::Limits limits{2048, 16};
    devservice::IncomingRequest req;
    devservice::RequestHeadParser::Result head;
    // Fed in growing prefixes, as a slow peer would send them.
    for (size_t n = 1; n <= bytes.size(); n = n * 2 + 1) {
        head =
            devservice::RequestHeadParser::Parse(std::string_view(bytes).substr(0, n), limits, req);
        if (head.status != devservice::RequestHeadParser::Status::NeedMore) break;
    }
    head = devservice::RequestHeadParser::Parse(bytes, limits, req);
    (void)req.Header("authorization");
    (void)req.QueryParam("language");
    std::string rest = head.status == devservice::RequestHeadParser::Status::Done
                           ? bytes.substr(head.headBytes)
                           : bytes;
    devservice::ChunkedDecoder decoder(4096);
    std::string body;
    // In two pieces, so a chunk split across reads is met too.
    std::string first = rest.substr(0, rest.size() / 2), second = rest.substr(rest.size() / 2);
    if (decoder.Feed(first, body) == devservice::ChunkedDecoder::Status::NeedMore) {
        first += second;
        (void)decoder.Feed(first, body);
    }
    return 0;
}
