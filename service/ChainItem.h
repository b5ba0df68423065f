#pragma once

#include <functional>

#include "engine/core/Sequence.h"

namespace service {

// One step of a request chain.
struct ChainItem {
    using Callback = std::function<void()>;
    std::function<engine::Sequence(Callback onSuccess, Callback onFail)> func;
    Callback onSuccess;
    Callback onFail;
};

}  // namespace service
