/*
 * Turns the bytes received so far into a request line and a list of headers, or says why it
 * cannot. Parse looks for the blank line within the byte cap; without it the answer is NeedMore,
 * unless the bytes already break a rule. Once it is there, the head is walked line by line, the
 * first through ParseRequestLine and the rest as name and value. `out` is filled during the walk,
 * so its content counts only with Done. Nothing is kept between calls: each one scans from the
 * start.
 */
#include "devservice/RequestHeadParser.h"

#include <algorithm>

namespace devservice {

namespace {

using Status = RequestHeadParser::Status;

bool IsTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsToken(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), IsTokenChar);
}

// Visible ASCII and UTF-8 bytes only in a target; blanks and controls split or smuggle.
bool IsTargetText(std::string_view s) {
    if (s.empty() || s.front() != '/') return false;
    for (char c : s) {
        // Where plain char is signed, a UTF-8 byte such as 0xC3 is negative and would be taken for
        // a control without this cast.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F) return false;
    }
    return true;
}

bool IsFieldValue(std::string_view s) {
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t') || u == 0x7F) return false;
    }
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Changes only A to Z, whatever the locale. Header names are stored in this form, so lookups use
// lower case names.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool ParseRequestLine(std::string_view line, IncomingRequest& out) {
    const size_t a = line.find(' ');
    if (a == std::string_view::npos) return false;
    const size_t b = line.find(' ', a + 1);
    // Exactly two spaces are allowed, so a doubled or trailing space refuses the line.
    if (b == std::string_view::npos || line.find(' ', b + 1) != std::string_view::npos)
        return false;
    const std::string_view method = line.substr(0, a);
    const std::string_view target = line.substr(a + 1, b - a - 1);
    const std::string_view version = line.substr(b + 1);
    if (!IsToken(method) || !IsTargetText(target)) return false;
    if (version == "HTTP/1.1") {
        out.minorVersion = 1;
    } else if (version == "HTTP/1.0") {
        out.minorVersion = 0;
    } else {
        return false;
    }
    out.method = method;
    out.target = target;
    const size_t q = target.find('?');
    // For `/a?x=1?y`, q is 2, the path is `/a` and the query `x=1?y`. Without a `?`, q is npos and
    // substr takes the whole target.
    out.path = target.substr(0, q);
    out.query = q == std::string_view::npos ? std::string() : std::string(target.substr(q + 1));
    return true;
}

}  // namespace

RequestHeadParser::Result RequestHeadParser::Parse(std::string_view received, const Limits& limits,
                                                   IncomingRequest& out) {
    Result r;
    const size_t end = received.substr(0, limits.maxHeadBytes).find("\r\n\r\n");
    if (end == std::string_view::npos) {
        // Refuse early: the cap is already passed, or more lines came than headers allowed.
        const std::string_view seen = received.substr(0, limits.maxHeadBytes);
        // A line ended by a bare LF never completes a strict head: refuse it now, not at the
        // deadline.
        for (size_t lf = seen.find('\n'); lf != std::string_view::npos;
             lf = seen.find('\n', lf + 1))
            if (lf == 0 || seen[lf - 1] != '\r') {
                r.status = Status::Malformed;
                return r;
            }
        size_t lines = 0;
        for (size_t at = seen.find("\r\n"); at != std::string_view::npos;
             at = seen.find("\r\n", at + 2))
            ++lines;
        // The extra one is the request line: with 64 headers allowed, 65 complete lines may wait
        // for more, and a 66th gives TooLarge.
        if (received.size() >= limits.maxHeadBytes || lines > limits.maxHeaderCount + 1)
            r.status = Status::TooLarge;
        return r;
    }
    // Keeps the CRLF of the last line and drops the blank line, so the search for a line end in
    // the loop below cannot come back empty.
    const std::string_view head = received.substr(0, end + 2);
    if (head.find('\0') != std::string_view::npos) {
        r.status = Status::Malformed;
        return r;
    }
    out.headers.clear();
    size_t at = 0;
    bool first = true;
    while (at < head.size()) {
        const size_t eol = head.find("\r\n", at);
        const std::string_view line = head.substr(at, eol - at);
        at = eol + 2;
        // A bare CR or LF inside a line would be read as a line break by some peer.
        if (line.find_first_of("\r\n") != std::string_view::npos) {
            r.status = Status::Malformed;
            return r;
        }
        if (first) {
            first = false;
            if (!ParseRequestLine(line, out)) {
                r.status = Status::Malformed;
                return r;
            }
            continue;
        }
        if (out.headers.size() >= limits.maxHeaderCount) {
            r.status = Status::TooLarge;
            return r;
        }
        const size_t colon = line.find(':');
        // A folded line begins with a blank, and `Name :` has one before its colon; neither is a
        // token, so both end here as Malformed.
        if (colon == std::string_view::npos || !IsToken(line.substr(0, colon))) {
            r.status = Status::Malformed;
            return r;
        }
        const std::string_view value = Trim(line.substr(colon + 1));
        if (!IsFieldValue(value)) {
            r.status = Status::Malformed;
            return r;
        }
        out.headers.emplace_back(Lower(line.substr(0, colon)), std::string(value));
    }
    r.status = Status::Done;
    // Skips the four bytes of CRLF CRLF: a head of just `GET / HTTP/1.1` has end at 14, and its
    // body begins at 18.
    r.headBytes = end + 4;
    return r;
}

}  // namespace devservice
