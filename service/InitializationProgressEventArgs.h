#pragma once

namespace service {

struct InitializationProgressEventArgs {
    float Progress = 0.0f;  // 0 to 1
};

}  // namespace service
