#pragma once

#include <functional>

#include "engine/core/Sequence.h"

namespace service {

class ZelkorAPI;

// Fetches the signed-in user's information and stores status, profile share and name in the
// local records. Runs as an item of a request chain.
engine::Sequence UserInfoRequest(ZelkorAPI& api, std::function<void()> onSuccess,
                                 std::function<void()> onFail);

}  // namespace service
