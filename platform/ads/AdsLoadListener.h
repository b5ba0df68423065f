/*
 * Interface for scene objects that wait for a load; either answer names the unit, so one listener
 * can serve several.
 */
#pragma once

#include <string>

#include "platform/ads/AdsTypes.h"

namespace platform {

class AdsLoadListener {
  public:
    virtual ~AdsLoadListener() = default;
    virtual void OnAdLoaded(const std::string& unit) = 0;
    virtual void OnAdFailedToLoad(const std::string& unit, AdsLoadError error,
                                  const std::string& message) = 0;
};

}  // namespace platform
