/*
 * Checks the exact text the debug logger writes for plain messages, HTTP responses and HTTP
 * failures, and that its switch silences all three. The fixture builds a runtime with a capturing
 * sink on the engine log. Both tests compare the complete list of captured lines, so an extra,
 * missing or reordered line fails them.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/CaptureLogSink.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "platform/http/HttpResponse.h"
#include "service/ZelkorAPIDebug.h"
#include "tests/platform/RunModules.h"

namespace ride {
class ControllCamera : public engine::Component {};
// Derives from the other camera so that the test can tell the object's real type from the type of
// the reference it is passed through.
class ControllCameraVariant : public ControllCamera {};
}  // namespace ride

namespace service {
namespace {

class ZelkorAPIDebugTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::RuntimeOptions o;
        o.logToStderr = false;
        o.dataDir = ::testing::TempDir() + "/wasp-debug";
        runtime_ = std::make_unique<engine::Runtime>(o, RunModules());
        log_ = std::make_shared<engine::CaptureLogSink>();
        runtime_->GetLog().AddSink(log_);
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& l : log_->Lines()) out.push_back(l.text);
        return out;
    }
    std::unique_ptr<engine::Runtime> runtime_;
    std::shared_ptr<engine::CaptureLogSink> log_;
};

TEST_F(ZelkorAPIDebugTest, WritesTheLinesOfEachOperation) {
    auto& o = runtime_->CreateObject("Rig");
    ride::ControllCamera& camera = o.AddComponent<ride::ControllCamera>();
    // Held through a base reference on purpose: the expected prefix is still
    // "ControllCameraVariant", without the namespace, so the name has to come from the runtime
    // type.
    ride::ControllCamera& variant = o.AddComponent<ride::ControllCameraVariant>();
    ZelkorAPIDebug::LogMessage(camera, "Begin!");
    ZelkorAPIDebug::LogMessage(variant, "Begin!");
    ZelkorAPIDebug::LogMessage("ZelkorAPI", "Init");
    platform::HttpResponse response;
    response.received = true;
    response.statusCode = 204;
    response.statusText = "No Content";
    ZelkorAPIDebug::DebugHTTPResponse(response, "/v3/_ping");
    platform::HttpResponse failure;
    failure.error = "Couldn't connect to server";
    ZelkorAPIDebug::DebugHTTPException(failure, "/v3/users");
    // One response gives three lines, in the order message, status code, data. The body was left
    // empty, so nothing follows the last colon. A failure gives a single line with the error text.
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{
                  "ControllCamera:Begin!", "ControllCameraVariant:Begin!", "ZelkorAPI:Init",
                  "ZelkorAPI:/v3/_ping:Message:No Content", "ZelkorAPI:/v3/_ping:Status Code:204",
                  "ZelkorAPI:/v3/_ping:Downloaded Data:",
                  "ZelkorAPI:Error processing /v3/users:Couldn't connect to server"}));
    // Failures are logged at Info too, so filtering by level does not single them out.
    for (const auto& line : log_->Lines()) EXPECT_EQ(line.level, engine::LogLevel::Info);
}

TEST_F(ZelkorAPIDebugTest, SwitchedOffWritesNothingWhileTheEngineLogStillDoes) {
    // The switch has to be on at this point, or the silence below would not show that turning it
    // off had an effect.
    EXPECT_TRUE(ZelkorAPIDebug::DEBUG());
    ZelkorAPIDebug::SetDEBUG(false);
    ZelkorAPIDebug::LogMessage("ZelkorAPI", "Init");
    ZelkorAPIDebug::DebugHTTPResponse(platform::HttpResponse{}, "/v3/_ping");
    ZelkorAPIDebug::DebugHTTPException(platform::HttpResponse{}, "/v3/_ping");
    // Proves that the sink still captures, so the absence of the other lines is due to the switch.
    runtime_->GetLog().Info("straight to the engine log");
    EXPECT_EQ(Texts(), std::vector<std::string>{"straight to the engine log"});
}

}  // namespace
}  // namespace service
