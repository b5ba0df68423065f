/*
 * Answers lookups on a request that has already been read: headers by name, and name=value pairs
 * from a query or form body. Both pair readers cut the text at '&' and '=' first and decode each
 * piece afterwards, so an encoded separator stays part of its value. Nothing is cached, so a
 * lookup scans its text or header list anew.
 */
#include "devservice/IncomingRequest.h"

namespace devservice {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A '%' without two hex digits after it is kept as it stands, so no input fails: "a%2Bb+c" gives
// "a+b c", while "50%" stays "50%".
std::string Decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

// Names are compared exactly, so the argument must be lower-case. The view points into headers and
// lasts only as long as that entry.
std::optional<std::string_view> IncomingRequest::Header(std::string_view lowerName) const {
    std::optional<std::string_view> found;
    for (const auto& [name, value] : headers) {
        if (name != lowerName) continue;
        if (found) return std::nullopt;
        found = value;
    }
    return found;
}

size_t IncomingRequest::HeaderCount(std::string_view lowerName) const {
    size_t n = 0;
    for (const auto& h : headers)
        if (h.first == lowerName) ++n;
    return n;
}

std::string IncomingRequest::QueryParam(std::string_view name) const {
    std::string_view rest = query;
    while (!rest.empty()) {
        const size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        const size_t eq = pair.find('=');
        // A parameter without '=' gives an empty string, just as an absent one does.
        if (Decode(pair.substr(0, eq)) != name) continue;
        return eq == std::string_view::npos ? std::string() : Decode(pair.substr(eq + 1));
    }
    return {};
}

std::vector<std::pair<std::string, std::string>> IncomingRequest::FormFields(
    std::string_view text) {
    std::vector<std::pair<std::string, std::string>> out;
    while (!text.empty()) {
        const size_t amp = text.find('&');
        const std::string_view pair = text.substr(0, amp);
        text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
        // Stray separators add no field: "a=1&&b" gives ("a", "1") and ("b", "").
        if (pair.empty()) continue;
        const size_t eq = pair.find('=');
        out.emplace_back(Decode(pair.substr(0, eq)), eq == std::string_view::npos
                                                         ? std::string()
                                                         : Decode(pair.substr(eq + 1)));
    }
    return out;
}

}  // namespace devservice
