#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace platform {

// The sign-in e-mail rule, compiled once per user of it: the app's form check and the local
// service both match with this one pattern, so the service refuses exactly what the app refuses.
// Word characters are letters, non-spacing marks, decimal digits and connector punctuation of
// any script; the whole text must match; invalid UTF-8 never does.
class EmailPattern {
  public:
    enum class Result { kAccepted, kRejected, kLimitHit, kBadText };

    // Backtracking budget of one match; without a depth limit PCRE2's own applies.
    EmailPattern(std::uint32_t matchLimit, std::optional<std::uint32_t> depthLimit);
    ~EmailPattern();
    EmailPattern(const EmailPattern&) = delete;
    EmailPattern& operator=(const EmailPattern&) = delete;

    Result Check(std::string_view text) const;

  private:
    struct Compiled;
    std::unique_ptr<Compiled> compiled_;
};

}  // namespace platform
