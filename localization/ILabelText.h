#pragma once

#include <string>
#include <string_view>

namespace localization {

// A text element other than engine::Text that a label component can read and write.
class ILabelText {
  public:
    virtual ~ILabelText() = default;
    virtual std::string GetLabelText() const = 0;
    virtual void SetLabelText(std::string_view text) = 0;
};

}  // namespace localization
