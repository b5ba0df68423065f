#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/CaptureLogSink.h"
#include "engine/core/Runtime.h"

// A fresh runtime per test with a captured log, a private data directory and, when a test
// writes files into it, a private assets directory. The runtime has the core alone; fixtures
// of the layers above name their modules.
class CoreFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = std::filesystem::temp_directory_path() /
                ("wasp-test-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
                 std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(DataDir());
        std::filesystem::create_directories(AssetsDir());
        MakeRuntime();
    }
    void TearDown() override {
        runtime_.reset();
        std::filesystem::remove_all(root_);
    }
    void MakeRuntime() {
        runtime_.reset();
        engine::RuntimeOptions o;
        o.assetsDir = AssetsDir();
        o.dataDir = DataDir();
        o.logToStderr = false;
        o.fixedRawStep = 0.125f;  // exact in binary, so sums of steps compare exactly
        runtime_ = std::make_unique<engine::Runtime>(o, Modules());
        log_ = std::make_shared<engine::CaptureLogSink>();
        runtime_->GetLog().AddSink(log_);
    }
    virtual engine::ModuleList Modules() const { return {}; }
    std::string DataDir() const { return (root_ / "data").string(); }
    std::string AssetsDir() const { return (root_ / "assets").string(); }
    void WriteAsset(const std::string& path, const std::string& text) {
        auto full = root_ / "assets" / path;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << text;
    }
    engine::Runtime& rt() { return *runtime_; }

    std::filesystem::path root_;
    std::unique_ptr<engine::Runtime> runtime_;
    std::shared_ptr<engine::CaptureLogSink> log_;
};
