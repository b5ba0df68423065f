/*
 * Checks e-mail text against one shared pattern, built on first use and then reused; the yes-or-no
 * forms count any result other than kAccepted as a refusal.
 */
#include "ui/Utils.h"

#include "platform/EmailPattern.h"

namespace ui {

Utils::EmailCheck Utils::CheckEmail(std::string_view email) {
    static const platform::EmailPattern pattern(kMatchLimit, kDepthLimit);
    return pattern.Check(email);
}

bool Utils::IsValidEmail(std::string_view email) {
    return CheckEmail(email) == EmailCheck::kAccepted;
}

bool Utils::IsValidEmail(const std::optional<std::string>& email) {
    // An empty optional is refused before it is dereferenced.
    return email && IsValidEmail(std::string_view(*email));
}

}  // namespace ui
