/*
 * Turns the JSON text of a sign-in into three strings and one failure code. The checks run from
 * JSON shape to email to password and the first that fails sets the code, so a caller tests
 * failure before using the fields.
 */
#include "devservice/SignInBody.h"

#include <nlohmann/json.hpp>

#include "devservice/EmailRule.h"

namespace devservice {

namespace {

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): a two-byte é adds one, not
// two.
size_t CodePoints(std::string_view utf8) {
    size_t n = 0;
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

SignInBody SignInBody::Parse(std::string_view text) {
    using json = nlohmann::json;
    SignInBody out;
    const json body = json::parse(text, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        out.failure = "InvalidJsonData";
        return out;
    }
    // A null counts as absent, so a null email ends as InvalidFormatEmail, while a number there
    // ends as InvalidJsonData.
    auto field = [&](const char* name) -> const json* {
        auto it = body.find(name);
        return it == body.end() || it->is_null() ? nullptr : &*it;
    };
    const json* email = field("email");
    const json* password = field("password");
    const json* token = field("deviceToken");
    if ((email && !email->is_string()) || (password && !password->is_string()) ||
        (token && !token->is_string())) {
        out.failure = "InvalidJsonData";
        return out;
    }
    if (email) out.email = email->get<std::string>();
    if (password) out.password = password->get<std::string>();
    if (token) out.deviceToken = token->get<std::string>();
    if (!email || !EmailRule::IsValidEmail(out.email)) {
        out.failure = "InvalidFormatEmail";
    } else if (!password || CodePoints(out.password) < kMinPasswordLength) {
        out.failure = "InvalidFormatPassword";
    }
    return out;
}

}  // namespace devservice
