#pragma once

#include <string>
#include <string_view>

namespace devservice {

// The body of a device sign-in: {"email": ..., "password": ..., "deviceToken": ...}, each a
// text or null. Checked for form only; whether the account exists is the store's business.
struct SignInBody {
    std::string email;
    std::string password;
    std::string deviceToken;
    // Empty when the body passed; otherwise the code the app is answered with
    // ("InvalidJsonData", "InvalidFormatEmail" or "InvalidFormatPassword").
    std::string failure;

    static constexpr size_t kMinPasswordLength = 6;  // code points

    static SignInBody Parse(std::string_view body);
};

}  // namespace devservice
