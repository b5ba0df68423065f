#pragma once

#include <cstddef>
#include <string_view>

namespace devservice {

// The app's sign-in e-mail rule, so the service refuses exactly what the app refuses.
class EmailRule {
  public:
    // Longest address mail systems carry; longer input would let the pattern's overlapping
    // runs backtrack for minutes.
    static constexpr std::size_t kMaxBytes = 254;

    // The whole text must match; invalid UTF-8 and texts over kMaxBytes never do.
    static bool IsValidEmail(std::string_view email);
};

}  // namespace devservice
