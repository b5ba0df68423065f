#pragma once

#include <string>
#include <string_view>

namespace ui {

// The support link: a mailto URL whose every value is percent-encoded, so no product name,
// device text or line feed can add a header or a recipient.
class SupportMail {
  public:
    // Empty when the address is not a plain e-mail address.
    static std::string BuildLink(std::string_view address, std::string_view product,
                                 std::string_view device, std::string_view operatingSystem);
    // RFC 3986: unreserved characters stay, every other byte becomes %XX.
    static std::string PercentEncode(std::string_view text);

    // This machine's model and system description.
    static std::string SystemDeviceModel();
    static std::string SystemOperatingSystem();
};

}  // namespace ui
