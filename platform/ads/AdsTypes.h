/*
 * Outcome codes for initialising, loading and showing an advert, plus how a show ended. In each
 * enum kUnknown comes first and so has the value zero, which makes a value-initialised variable
 * read as unknown, not as a real outcome.
 */
#pragma once

#include <string>

namespace platform {

enum class AdsInitializationError {
    kUnknown,
    kInternalError,
    kInvalidArgument,
    kAdBlockerDetected
};
enum class AdsLoadError {
    kUnknown,
    kInitializeFailed,
    kInternalError,
    kInvalidArgument,
    kNoFill,
    kTimeout
};
enum class AdsShowError {
    kUnknown,
    kNotInitialized,
    kNotReady,
    kVideoPlayerError,
    kNoConnection,
    kAlreadyShowing,
    kInternalError
};
enum class AdsCompletionState { kUnknown, kSkipped, kCompleted };

// Upper-case names as the service reports them in its messages.
std::string ToString(AdsInitializationError e);
std::string ToString(AdsLoadError e);
std::string ToString(AdsShowError e);
std::string ToString(AdsCompletionState s);

}  // namespace platform
