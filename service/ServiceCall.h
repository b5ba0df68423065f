#pragma once

#include <memory>

#include "engine/core/Waits.h"
#include "platform/http/HttpClient.h"

namespace service {

// One HTTP exchange awaited by a sequence. Sent when made; cancelled when dropped unfinished
// (its sequence stopped), so no completion outlives the sequence that waits for it.
class ServiceCall {
  public:
    ServiceCall(platform::HttpClient& client, platform::HttpRequest request);
    ~ServiceCall();
    ServiceCall(const ServiceCall&) = delete;
    ServiceCall& operator=(const ServiceCall&) = delete;

    engine::WaitWork Wait() const;
    bool Done() const { return state_->done; }
    const platform::HttpResponse& Response() const { return state_->response; }

  private:
    struct State {
        bool done = false;
        platform::HttpResponse response;
    };
    platform::HttpClient& client_;
    std::shared_ptr<State> state_;
    platform::HttpRequestId id_ = platform::HttpClient::kNoRequest;
};

}  // namespace service
