#include "devservice/EmailRule.h"

#include "platform/EmailPattern.h"

namespace devservice {

bool EmailRule::IsValidEmail(std::string_view email) {
    if (email.size() > kMaxBytes) return false;
    // A second guard, beside the length, on the domain's overlapping runs.
    static const platform::EmailPattern pattern(1'000'000, std::nullopt);
    return pattern.Check(email) == platform::EmailPattern::Result::kAccepted;
}

}  // namespace devservice
