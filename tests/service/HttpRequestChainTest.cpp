/*
 * Checks that queued requests run strictly one after another and that the chain reports completion
 * once and then removes itself. Add queues fake requests that wait some frames and end as told,
 * while they and their callbacks write to a shared trace whose order is the evidence. SetUp puts
 * the chain and its source on one object, and items have to be added before StartChain.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/CaptureLogSink.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Waits.h"
#include "service/HttpRequestChain.h"
#include "tests/platform/RunModules.h"

namespace service {
namespace {

// Has no behaviour; it only gives the chain a live component as its Source.
class Host : public engine::Component {};

// Silently means that the request finishes without calling either callback.
enum class Ends { Success, Failure, Silently };

// A request step that takes `frames` frames and then ends as told.
engine::Sequence FakeRequest(std::vector<std::string>& trace, std::string name, Ends ends,
                             int frames, std::function<void()> onSuccess,
                             std::function<void()> onFail) {
    // The name and the callbacks are taken by value because the coroutine lives on after the call
    // that made it; trace refers to the fixture's vector.
    trace.push_back(name + " start");
    // With 0 frames there is no wait, and the request ends in the step in which it starts.
    for (int i = 0; i < frames; ++i) co_await engine::NextFrame{};
    trace.push_back(name + " end");
    if (ends == Ends::Success && onSuccess) onSuccess();
    if (ends == Ends::Failure && onFail) onFail();
}

class HttpRequestChainTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::RuntimeOptions o;
        o.logToStderr = false;
        o.dataDir = ::testing::TempDir() + "/wasp-chain";
        runtime_ = std::make_unique<engine::Runtime>(o, RunModules());
        host_ = &runtime_->CreateObject("ZelkorAPI").AddComponent<Host>();
        chain_ = &host_->Owner().AddComponent<HttpRequestChain>();
        chain_->Source = host_;
    }
    void Add(std::string name, Ends ends, int frames) {
        ChainItem item;
        // Makes a new request only when the chain calls it, so a "start" in the trace marks the
        // item's real turn.
        item.func = [this, name, ends, frames](auto onSuccess, auto onFail) {
            return FakeRequest(trace_, name, ends, frames, onSuccess, onFail);
        };
        item.onSuccess = [this, name] { trace_.push_back(name + " ok"); };
        item.onFail = [this, name] { trace_.push_back(name + " failed"); };
        chain_->RequestChain.push_back(std::move(item));
    }

    std::unique_ptr<engine::Runtime> runtime_;
    Host* host_ = nullptr;
    // Owned by the runtime and left dangling once the chain removes itself; the tests check for
    // that through a Ref or GetComponent.
    HttpRequestChain* chain_ = nullptr;
    std::vector<std::string> trace_;
};

TEST_F(HttpRequestChainTest, AFailingFirstItemStillRunsTheRestOneAfterAnother) {
    Add("A", Ends::Failure, 1);
    Add("B", Ends::Success, 2);
    Add("C", Ends::Silently, 0);
    int done = 0, failCalls = 0;
    engine::Ref<HttpRequestChain> chain(chain_);
    chain_->StartChain(
        [&] {
            trace_.push_back("done");
            ++done;
        },
        [&] { ++failCalls; });
    runtime_->RunFrames(10);
    // C calls no callback and still the chain finishes, so it moves on when a request ends, not
    // when it reports. A's failure reaches only A's own onFail; the chain's failure callback stays
    // unused.
    EXPECT_EQ(trace_, (std::vector<std::string>{"A start", "A end", "A failed", "B start", "B end",
                                                "B ok", "C start", "C end", "done"}));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(failCalls, 0);
    EXPECT_FALSE(chain);  // removed itself
}

TEST_F(HttpRequestChainTest, AnEmptyChainIsDoneInItsFirstStep) {
    int done = 0;
    chain_->StartChain([&] { ++done; }, nullptr);
    // Checked before any step: with nothing to wait for, StartChain runs through to done inside
    // the call.
    EXPECT_EQ(done, 1);
    runtime_->Step();
    EXPECT_EQ(host_->Owner().GetComponent<HttpRequestChain>(), nullptr);
}

TEST_F(HttpRequestChainTest, ASourceThatIsGoneSkipsItsItemsWithAnError) {
    auto log = std::make_shared<engine::CaptureLogSink>();
    runtime_->GetLog().AddSink(log);
    Add("A", Ends::Success, 0);
    // The source is cleared after the item was added, so the chain has work but nothing to run it
    // on. It must skip the item without starting it and still report done.
    chain_->Source = nullptr;
    int done = 0;
    chain_->StartChain([&] { ++done; }, nullptr);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(trace_.empty());
    EXPECT_TRUE(log->Contains("request chain: its source is gone"));
}

}  // namespace
}  // namespace service
