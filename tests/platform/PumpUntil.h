#pragma once

#include <chrono>
#include <functional>

#include "platform/http/HttpClient.h"

namespace platform::test {

// Pumps like a frame loop until the condition holds; false if it never does within the guard
// (a hang guard only, far above any time-out under test).
inline bool PumpUntil(HttpClient& client, const std::function<bool()>& done,
                      std::chrono::seconds guard = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + guard;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        client.WaitForActivity(20);
        client.Pump();
    }
    return true;
}

}  // namespace platform::test
