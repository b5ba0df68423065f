/*
 * Builds a mailto link with a prefilled body, and reads the machine's model and system description
 * for callers to pass in. BuildLink refuses a bad address first, then assembles the body as plain
 * text and encodes it in one go, so separators and line feeds inside the values are not read as
 * link syntax.
 */
#include "ui/SupportMail.h"

#include <sys/utsname.h>

#include <fstream>

#include "ui/Utils.h"

namespace ui {

std::string SupportMail::PercentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Three characters per byte is the worst case, so appending never has to reallocate.
    out.reserve(text.size() * 3);
    // Unsigned, so that c >> 4 stays within 0 to 15 for bytes above 0x7F; a negative char would
    // index before the table. The byte 0xC3 becomes %C3, a space %20.
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string SupportMail::BuildLink(std::string_view address, std::string_view product,
                                   std::string_view device, std::string_view operatingSystem) {
    if (!Utils::IsValidEmail(address)) return {};
    std::string body = "Application: ";
    body += product;
    body += "\nDevice: ";
    body += device;
    body += "\nOperating System: ";
    body += operatingSystem;
    body += "\n";
    std::string link = "mailto:";
    link += address;
    link += "?subject=Troubleshooting&body=";
    link += PercentEncode(body);
    // This text is already encoded and so is added after PercentEncode, which would turn its %20
    // into %2520.
    link += "Please%20describe%20your%20issue%20here:";
    return link;
}

std::string SupportMail::SystemDeviceModel() {
    std::ifstream in("/sys/devices/virtual/dmi/id/product_name");
    std::string model;
    if (in && std::getline(in, model) && !model.empty()) return model;
    // Reached when the DMI file is missing, unreadable or starts with an empty line; the result is
    // then the hardware name, such as x86_64.
    struct utsname u {};
    if (uname(&u) == 0) return u.machine;
    return "unknown";
}

std::string SupportMail::SystemOperatingSystem() {
    struct utsname u {};
    if (uname(&u) != 0) return "unknown";
    return std::string(u.sysname) + " " + u.release + " " + u.version;
}

}  // namespace ui
