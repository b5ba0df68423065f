/*
 * Logs once when the service client reports its start, then drops its subscription, or does so
 * when destroyed.
 */
#include "service/Analitycs.h"

#include "engine/core/Runtime.h"
#include "service/ZelkorAPI.h"

namespace service {

void Analitycs::OnCreated() {
    subscription_ = ZelkorAPI::InitializedEvent().Subscribe([this](ZelkorAPI&) {
        GetRuntime().GetLog().Info("API Initialized, starting GA");
        Unsubscribe();
    });
}

void Analitycs::OnDestroyed() { Unsubscribe(); }

void Analitycs::Unsubscribe() {
    // Ids start at 1, so 0 means not subscribed.
    if (subscription_) ZelkorAPI::InitializedEvent().Unsubscribe(subscription_);
    subscription_ = 0;
}

}  // namespace service
