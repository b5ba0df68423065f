/*
 * Interface a scene object implements to hear how initialisation ended; the service finds it with
 * a dynamic_cast on the object.
 */
#pragma once

#include <string>

#include "platform/ads/AdsTypes.h"

namespace platform {

class AdsInitializationListener {
  public:
    virtual ~AdsInitializationListener() = default;
    virtual void OnInitializationComplete() = 0;
    virtual void OnInitializationFailed(AdsInitializationError error,
                                        const std::string& message) = 0;
};

}  // namespace platform
