/*
 * Runs the queued steps in order as one sequence: each is started on Source and waited for before
 * the next. After the last step the component asks for its own destruction, then calls onDone.
 */
#include "service/HttpRequestChain.h"

#include "engine/core/Runtime.h"
#include "engine/core/SequenceRunner.h"
#include "engine/core/Waits.h"

namespace service {

void HttpRequestChain::Describe(engine::TypeBuilder<HttpRequestChain>& t) {
    t.Method("StopChain", &HttpRequestChain::StopChain);
}

void HttpRequestChain::StartChain(std::function<void()> onDone, std::function<void()> /*onFail*/) {
    StartSequence(Run(std::move(onDone)));
}

void HttpRequestChain::StopChain() { GetRuntime().Destroy(*this); }

engine::Sequence HttpRequestChain::Run(std::function<void()> onDone) {
    engine::SequenceRunner& runner = GetRuntime().Sequences();
    while (current < static_cast<int>(RequestChain.size())) {
        // The reference is not used after the wait, so a step appended meanwhile cannot leave it
        // dangling in use.
        const ChainItem& item = RequestChain[static_cast<size_t>(current)];
        engine::Component* source = Source.Get();
        if (!source) {
            GetRuntime().GetLog().Error("request chain: its source is gone; step " +
                                        std::to_string(current) + " skipped");
        } else if (item.func) {
            const uint64_t id = source->StartSequence(item.func(item.onSuccess, item.onFail));
            // A step that has already ended needs no wait.
            if (runner.IsRunning(id)) {
                // A named awaiter: g++ 12 frees a temporary one twice when the frame dies.
                engine::Until ended{[&runner, id] { return !runner.IsRunning(id); }};
                co_await ended;
            }
        }
        // Skipped and empty steps advance too, or the loop would never end.
        ++current;
    }
    StopChain();
    if (onDone) onDone();
}

}  // namespace service
