#pragma once

#include <string>
#include <string_view>

namespace devservice {

// The local service's own account registration page: a form for e-mail, password and name,
// and the page that answers it.
class RegistrationPage {
  public:
    // The form, with a line above it (`notice`, plain text) and the e-mail kept as typed.
    static std::string Form(std::string_view notice = {}, std::string_view email = {});
    // The page after an account was made.
    static std::string Done(std::string_view email);
};

}  // namespace devservice
