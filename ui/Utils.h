#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/EmailPattern.h"

namespace ui {

class Utils {
  public:
    using EmailCheck = platform::EmailPattern::Result;

    // Backtracking budget of one check; an input that needs more is rejected.
    static constexpr std::uint32_t kMatchLimit = 200000;
    static constexpr std::uint32_t kDepthLimit = 10000;

    // Whether the whole text is an e-mail address by the sign-in rule: word characters are
    // letters, non-spacing marks, decimal digits and connector punctuation of any script.
    static bool IsValidEmail(std::string_view email);
    static bool IsValidEmail(const std::string& email) {
        return IsValidEmail(std::string_view(email));
    }
    static bool IsValidEmail(const char* email) {
        return email && IsValidEmail(std::string_view(email));
    }
    static bool IsValidEmail(const std::optional<std::string>& email);
    // The same with the reason, for tests and log lines.
    static EmailCheck CheckEmail(std::string_view email);
};

}  // namespace ui
