#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wire {

// The system-language names a device can report; each names its table at the service and its
// cache file verbatim.
class LanguageNames {
  public:
    static const std::vector<std::string_view>& All();
    static bool Contains(std::string_view name);
    // "Afrikaans, Arabic, ..." for a message.
    static std::string List();
};

}  // namespace wire
