/*
 * Turns the advert error and completion codes into upper-case text. There is one overload per
 * enum, so the argument's type picks the table. Each is a plain switch that keeps no state.
 */
#include "platform/ads/AdsTypes.h"

namespace platform {

std::string ToString(AdsInitializationError e) {
    switch (e) {
        case AdsInitializationError::kInternalError:
            return "INTERNAL_ERROR";
        case AdsInitializationError::kInvalidArgument:
            return "INVALID_ARGUMENT";
        case AdsInitializationError::kAdBlockerDetected:
            return "AD_BLOCKER_DETECTED";
        // kUnknown has no case of its own and lands here, as does a number cast in that matches no
        // enumerator. A new enumerator also reads as UNKNOWN until it gets a case.
        default:
            return "UNKNOWN";
    }
}

// INTERNAL_ERROR and INVALID_ARGUMENT are also texts of the initialisation errors, so the text
// alone does not tell which step failed.
std::string ToString(AdsLoadError e) {
    switch (e) {
        case AdsLoadError::kInitializeFailed:
            return "INITIALIZE_FAILED";
        case AdsLoadError::kInternalError:
            return "INTERNAL_ERROR";
        case AdsLoadError::kInvalidArgument:
            return "INVALID_ARGUMENT";
        case AdsLoadError::kNoFill:
            return "NO_FILL";
        case AdsLoadError::kTimeout:
            return "TIMEOUT";
        default:
            return "UNKNOWN";
    }
}

std::string ToString(AdsShowError e) {
    switch (e) {
        case AdsShowError::kNotInitialized:
            return "NOT_INITIALIZED";
        case AdsShowError::kNotReady:
            return "NOT_READY";
        case AdsShowError::kVideoPlayerError:
            return "VIDEO_PLAYER_ERROR";
        case AdsShowError::kNoConnection:
            return "NO_CONNECTION";
        case AdsShowError::kAlreadyShowing:
            return "ALREADY_SHOWING";
        case AdsShowError::kInternalError:
            return "INTERNAL_ERROR";
        default:
            return "UNKNOWN";
    }
}

std::string ToString(AdsCompletionState s) {
    switch (s) {
        case AdsCompletionState::kSkipped:
            return "SKIPPED";
        case AdsCompletionState::kCompleted:
            return "COMPLETED";
        default:
            return "UNKNOWN";
    }
}

}  // namespace platform
