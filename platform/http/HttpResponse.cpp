/*
 * Looks up a response header by name, ignoring letter case and scanning the list in order.
 */
#include "platform/http/HttpResponse.h"

#include <algorithm>
#include <cctype>

namespace platform {

namespace {

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::optional<std::string> HttpResponse::Header(std::string_view name) const {
    for (const HttpHeader& h : headers) {
        // The first match wins; later headers of the same name, such as a second Set-Cookie, are
        // not returned.
        if (SameNameIgnoringCase(h.name, name)) return h.value;
    }
    return std::nullopt;
}

}  // namespace platform
