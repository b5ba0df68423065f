/*
 * Gives each service test a temporary data directory, a local scripted server and an engine
 * runtime that can be restarted in mid-test. SetUp prepares files, server and a first run; a test
 * then adjusts scripts or settings, calls StartClient and drives frames with StepUntil. NewRun
 * replaces the runtime, log and clock but keeps the directory and the server, so stored data and
 * recorded requests carry over between runs. References to the client and the advert belong to one
 * run and must not be used after the next NewRun.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/CaptureLogSink.h"
#include "engine/core/Component.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SettingsStore.h"
#include "platform/ManualUtcClock.h"
#include "service/IStartupAdvert.h"
#include "service/ServiceHost.h"
#include "service/ServiceSettings.h"
#include "service/ZelkorAPI.h"
#include "tests/platform/RunModules.h"
#include "tests/service/ScriptedServer.h"

namespace service::test {

// Stands in for the start scene's advert component: counts its starts; tests report progress.
class StandInAdvert : public engine::Component, public IStartupAdvert {
  public:
    void InitializeAds() override {
        ++starts;
        // Called after the count has gone up, so the callback sees its own start included. Without
        // a callback the advert reports nothing.
        if (onStart) onStart();
    }
    int starts = 0;
    std::function<void()> onStart;
};

// A fresh runtime per run over one data directory that lives for the whole test, a captured
// log, a manual UTC clock, a start scene followed by "Next", and a scripted service.
class ServiceFixture : public ::testing::Test {
  protected:
    static constexpr std::int64_t kStartSeconds = 1700000000;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite, test name and process id keep tests that run in parallel out of each other's
        // directories.
        root_ = std::filesystem::temp_directory_path() /
                ("wasp-svc-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
                 std::to_string(::getpid()));
        // Clears what an interrupted process with the same id may have left behind.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(DataDir());
        WriteAsset("scenes/start.json", "{\"objects\": []}");
        WriteAsset("scenes/next.json", "{\"objects\": []}");
        ASSERT_TRUE(server_.Ok());
        // A healthy ping is the default; a test that needs another reply scripts the same path
        // again.
        server_.Script("/v3/_ping", Reply{200, ScriptedServer::PingReply(1)});
        serviceUrl_ = server_.Url();
        NewRun();
    }
    void TearDown() override {
        // The runtime goes first, so nothing in it still uses the files when they are removed.
        runtime_.reset();
        std::filesystem::remove_all(root_);
    }

    // A new run of the app (the previous one ends without quitting).
    void NewRun(const std::string& language = "English") {
        // The old runtime is destroyed before the new one is built, so two never share the data
        // directory.
        runtime_.reset();
        engine::RuntimeOptions o;
        o.assetsDir = (root_ / "assets").string();
        o.dataDir = DataDir();
        o.logToStderr = false;
        o.fixedRawStep = 0.125f;
        o.systemLanguage = language;
        runtime_ = std::make_unique<engine::Runtime>(o, RunModules());
        // A new sink for each run, so a line logged by an earlier run cannot satisfy a check in
        // this one.
        log_ = std::make_shared<engine::CaptureLogSink>();
        runtime_->GetLog().AddSink(log_);
        clock_ = std::make_shared<platform::ManualUtcClock>();
        clock_->SetUnixSeconds(kStartSeconds, 42'000'000);
        ServiceHost::Of(rt()).SetClock(clock_);
        // Reads the member whenever it is called, so a test can change the list during a run.
        ServiceHost::Of(rt()).SetJoystickNames([this] { return joysticks_; });
        // Written before any client exists. A test that needs other values changes them between
        // NewRun and StartClient.
        auto& settings = rt().ClassState<ServiceSettings>();
        settings.serviceUrl = serviceUrl_;
        settings.clientId = "app-7";
        settings.clientSecret = "s3cret";
        rt().Scenes().SetBuildList({{"Start", "scenes/start.json"}, {"Next", "scenes/next.json"}});
        ASSERT_TRUE(rt().Scenes().LoadSceneNow(0));
    }

    // The service client on its own object, optionally with the stand-in advert beside it.
    ZelkorAPI& StartClient(bool withAdvert = true) {
        engine::SceneObject& o = rt().CreateObject("ZelkorAPI");
        // Created before the client component. With withAdvert false the pointer is left as it
        // was, so it must not be used in such a run.
        if (withAdvert) advert_ = &rt().CreateObject("Ads").AddComponent<StandInAdvert>();
        return o.AddComponent<ZelkorAPI>();
    }

    // Steps frames (letting sockets work in between) until the condition holds.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 2000) {
        // Two limits apply, a number of frames and 20 seconds of real time, so a hung request
        // fails the test instead of blocking it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int i = 0; i < maxFrames && !done(); ++i) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            // Waits on the sockets only while a request is pending; otherwise the frames would run
            // out before a reply could arrive.
            if (ServiceHost::Of(rt()).HasHttp() && ServiceHost::Of(rt()).Http().Pending() > 0)
                ServiceHost::Of(rt()).Http().WaitForActivity(5);
            rt().Step();
        }
        // Asked once more, so a condition met by the very last frame still counts.
        return done();
    }
    bool NetworkChecked() { return log_->Contains("ZelkorAPI:Network available:"); }

    // Index of the first captured line holding the fragment, or -1.
    int LineOf(const std::string& fragment) const {
        // Compare results only after making sure that neither is -1, which would pass as the
        // earliest line.
        const auto& lines = log_->Lines();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].text.find(fragment) != std::string::npos) return static_cast<int>(i);
        return -1;
    }

    std::string DataDir() const { return (root_ / "data").string(); }
    std::filesystem::path CacheDir() const { return root_ / "data" / "Cache"; }
    void WriteAsset(const std::string& path, const std::string& text) {
        auto full = root_ / "assets" / path;
        std::filesystem::create_directories(full.parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // anything reads it.
        std::ofstream(full, std::ios::binary) << text;
    }

  public:
    static std::string ReadFile(const std::filesystem::path& p) {
        // A file that cannot be opened reads as an empty string.
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& dir) {
        std::vector<std::filesystem::path> out;
        std::error_code ec;
        // The error code overload turns a missing directory into an empty list instead of an
        // exception.
        for (auto it = std::filesystem::directory_iterator(dir, ec);
             !ec && it != std::filesystem::directory_iterator(); ++it)
            if (it->is_regular_file()) out.push_back(it->path());
        return out;
    }

  protected:
    engine::Runtime& rt() { return *runtime_; }

    std::filesystem::path root_;
    ScriptedServer server_;
    // Usually the scripted server's address; a test that points it elsewhere has to do so before
    // NewRun.
    std::string serviceUrl_;
    std::unique_ptr<engine::Runtime> runtime_;
    std::shared_ptr<engine::CaptureLogSink> log_;
    std::shared_ptr<platform::ManualUtcClock> clock_;
    std::vector<std::string> joysticks_;
    StandInAdvert* advert_ = nullptr;
};

}  // namespace service::test
