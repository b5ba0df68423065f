#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace devservice {

// One HTTP request as the service's connection layer read it.
struct IncomingRequest {
    std::string method;
    std::string target;  // as sent: path and query
    std::string path;    // target up to "?"
    std::string query;   // after "?", without it
    int minorVersion = 1;
    // Names lower-cased, values without surrounding blanks, in arrival order.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string remoteAddress;

    // The value of a header sent exactly once; empty when absent or repeated.
    std::optional<std::string_view> Header(std::string_view lowerName) const;
    size_t HeaderCount(std::string_view lowerName) const;
    // The percent-decoded value of the first query parameter with that name.
    std::string QueryParam(std::string_view name) const;
    // Every name=value pair of a query or an urlencoded form, decoded, in order.
    static std::vector<std::pair<std::string, std::string>> FormFields(std::string_view text);
};

}  // namespace devservice
