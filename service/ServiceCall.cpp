/*
 * Sends one request and keeps its outcome in a shared State that the completion fills and the
 * waiter polls.
 */
#include "service/ServiceCall.h"

namespace service {

ServiceCall::ServiceCall(platform::HttpClient& client, platform::HttpRequest request)
    : client_(client), state_(std::make_shared<State>()) {
    // The weak pointer lets a late completion find nothing once the State is gone.
    std::weak_ptr<State> weak = state_;
    id_ = client_.Send(std::move(request), [weak](const platform::HttpResponse& response) {
        if (auto s = weak.lock()) {
            s->response = response;
            s->done = true;
        }
    });
    if (id_ == platform::HttpClient::kNoRequest) {
        state_->response.error = "the request could not be queued";
        state_->response.reason = "The request could not be sent.";
        // No completion will come, so done is set here or Wait would never end.
        state_->done = true;
    }
}

ServiceCall::~ServiceCall() {
    if (!state_->done && id_ != platform::HttpClient::kNoRequest) client_.Cancel(id_);
}

engine::WaitWork ServiceCall::Wait() const {
    // The waiter shares ownership of the State.
    std::shared_ptr<State> s = state_;
    return engine::WaitWork{[s] { return s->done; }};
}

}  // namespace service
