#pragma once

#include <string>
#include <string_view>

namespace devservice {

// Text for the service's own HTML pages: every character markup could read escaped.
class HtmlText {
  public:
    static std::string Escape(std::string_view text);
};

}  // namespace devservice
