#pragma once

#include <functional>
#include <string>

#include "engine/core/Sequence.h"

namespace engine {
class Component;
}

namespace localization {

// Where the controller gets table replies from (the service client), and the component whose
// sequences carry the controller's work.
class ITranslationSource {
  public:
    virtual ~ITranslationSource() = default;

    // Downloads the table of one language: onSuccess gets the reply text unchanged.
    virtual engine::Sequence GetLocalization(std::string language,
                                             std::function<void(const std::string&)> onSuccess,
                                             std::function<void()> onFail) = 0;
    virtual engine::Component& TranslationHost() = 0;
};

}  // namespace localization
