// The app's own service client against the local service over real sockets: both sides must
// agree on signing, envelopes and the event wire form.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "devservice/ServiceDatabase.h"
#include "devservice/ServiceServer.h"
#include "engine/core/CaptureLogSink.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "events/AppCustomEvent.h"
#include "platform/http/HttpClient.h"
#include "service/ServiceHost.h"
#include "service/ServiceSettings.h"
#include "service/ZelkorAPI.h"
#include "tests/platform/RunModules.h"

namespace {

namespace fs = std::filesystem;

// Runs the engine and its service client inside the test process against a ServiceServer on a real
// port, then checks both the client's log and the service's database. SetUp starts the server,
// NewRun builds a runtime that signs with a chosen secret, and StepUntil turns frames until an
// answer has come back. The server must be up before NewRun, which copies its address into the
// settings. Asset paths follow WASP_ASSETS, or else "assets" under the working directory.
std::string Assets() {
    const char* env = std::getenv("WASP_ASSETS");
    return env ? env : "assets";
}

class LocalServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("wasp-local-service-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "assets" / "scenes");
        // A scene without objects, so the runtime has something to load and the API object is the
        // one thing the test adds.
        std::ofstream(root_ / "assets" / "scenes" / "empty.json") << R"({"objects": []})";
        devservice::ServiceServer::Settings s;
        s.databasePath = (root_ / "service.db").string();
        s.translationsFolder = Assets() + "/devservice/translations";
        s.clients["app-7"] = "s3cret";
        s.log = [](const std::string&) {};
        server_ = std::make_unique<devservice::ServiceServer>(s);
        // Port 0 lets the system pick a free one; NewRun asks the server for the resulting
        // address.
        const auto started = server_->Start(0);
        ASSERT_TRUE(started) << started.Error();
    }
    // The client goes before the server it talks to, and the folder last, since the database lives
    // in it.
    void TearDown() override {
        runtime_.reset();
        server_.reset();
        fs::remove_all(root_);
    }
    // The returned reference belongs to the runtime, so it dies at the next NewRun or in TearDown.
    // The old runtime is dropped before the new one is built, so two never share the data folder.
    service::ZelkorAPI& NewRun(const std::string& secret) {
        runtime_.reset();
        engine::RuntimeOptions o;
        o.assetsDir = (root_ / "assets").string();
        o.dataDir = (root_ / "data").string();
        o.logToStderr = false;
        runtime_ = std::make_unique<engine::Runtime>(o, RunModules());
        // A fresh sink for each run, so Contains cannot match a line from an earlier runtime.
        log_ = std::make_shared<engine::CaptureLogSink>();
        runtime_->GetLog().AddSink(log_);
        // Filled in before the ZelkorAPI component is added below, so the component starts with
        // the address and credentials in place.
        auto& settings = runtime_->ClassState<service::ServiceSettings>();
        settings.serviceUrl = server_->BaseUrl();
        settings.clientId = "app-7";
        settings.clientSecret = secret;
        runtime_->Scenes().SetBuildList(
            {{"Start", "scenes/empty.json"}, {"Next", "scenes/empty.json"}});
        EXPECT_TRUE(runtime_->Scenes().LoadSceneNow(0));
        engine::SceneObject& holder = runtime_->CreateObject("ZelkorAPI");
        return holder.AddComponent<service::ZelkorAPI>();
    }
    // Steps frames until the condition holds or 20 seconds of real time pass. While requests are
    // pending it waits briefly for network activity rather than spinning. The condition is asked
    // once more at the end, so one met by the very last step still counts.
    bool StepUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            auto& host = service::ServiceHost::Of(*runtime_);
            if (host.HasHttp() && host.Http().Pending() > 0) host.Http().WaitForActivity(5);
            runtime_->Step();
        }
        return done();
    }
    size_t StoredEvents() {
        auto db = devservice::ServiceDatabase::Open((root_ / "service.db").string());
        std::vector<devservice::ServiceDatabase::StoredEvent> events;
        // 999 stands for an unreadable database, so a failed read cannot pass for the one event
        // expected.
        if (!db || (*db)->Events(events) != devservice::ServiceDatabase::Outcome::Done) return 999;
        return events.size();
    }

    fs::path root_;
    std::unique_ptr<devservice::ServiceServer> server_;
    std::unique_ptr<engine::Runtime> runtime_;
    std::shared_ptr<engine::CaptureLogSink> log_;
};

TEST_F(LocalServiceTest, PingAndABatchUploadAreAcceptedAndStoredOnce) {
    service::ZelkorAPI& api = NewRun("s3cret");
    // Waits for the line without its value, so an answer of False fails the next check at once
    // instead of running out the 20 seconds.
    ASSERT_TRUE(StepUntil([&] { return log_->Contains("Network available:"); }));
    EXPECT_TRUE(log_->Contains("Network available:True"));
    EXPECT_TRUE(service::ZelkorAPI::NetworkAvailable());

    events::AppCustomEvent e;
    e.eventType = 40;
    e.sessionGuid = "0b6c1a4e-7d55-4c55-9a3b-2f1f3d6c9e01";
    e.params[0] = "Complete";
    e.createdAt = "2026-12-23T05:00:00.000Z";
    const std::string batch = events::AppCustomEvent::BatchJson({e});
    // Sends the identical text twice. Both attempts must report success, yet the database ends
    // with one event, so a client that repeats an upload gets a normal answer and no duplicate.
    for (int attempt = 0; attempt < 2; ++attempt) {
        int success = 0, fail = 0;
        api.StartSequence(api.SendCustomEventBatch(
            batch, [&] { ++success; }, [&] { ++fail; }));
        ASSERT_TRUE(StepUntil([&] { return success + fail > 0; }));
        EXPECT_EQ(success, 1);
    }
    EXPECT_EQ(StoredEvents(), 1u);  // the second copy of the same batch is not stored again
}

TEST_F(LocalServiceTest, AWrongSecretIsRefused) {
    // The client id is still the registered one and only the secret differs, so the refusal must
    // be about the signature, as the InvalidSign check confirms.
    NewRun("not-the-secret");
    ASSERT_TRUE(StepUntil([&] { return log_->Contains("Network available:"); }));
    EXPECT_TRUE(log_->Contains("Network available:False"));
    EXPECT_TRUE(log_->Contains("InvalidSign"));
}

}  // namespace
