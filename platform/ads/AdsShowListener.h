/*
 * Interface for scene objects that follow a show: a refused one reports just the failure, an
 * accepted one its start and later how it ended.
 */
#pragma once

#include <string>

#include "platform/ads/AdsTypes.h"

namespace platform {

class AdsShowListener {
  public:
    virtual ~AdsShowListener() = default;
    virtual void OnShowFailure(const std::string& unit, AdsShowError error,
                               const std::string& message) = 0;
    virtual void OnShowStart(const std::string& unit) = 0;
    virtual void OnShowClick(const std::string& unit) = 0;
    virtual void OnShowComplete(const std::string& unit, AdsCompletionState state) = 0;
};

}  // namespace platform
