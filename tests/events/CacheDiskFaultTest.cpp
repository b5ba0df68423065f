// The usage event tracker with its data directory on a disk that fills up.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "events/ZelkorAPIEvents.h"
#include "tests/platform/SmallDisk.h"
#include "tests/service/ServiceFixture.h"

namespace events {
namespace {

namespace fs = std::filesystem;
using service::ZelkorAPI;
using service::test::Reply;

class CacheOnAFullDisk : public service::test::ServiceFixture {
  protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        disk_ = std::make_unique<platform::test::SmallDisk>(DataDir());
        NewRun();  // a runtime that sees the small disk from its start
    }
    void TearDown() override {
        runtime_.reset();
        disk_.reset();  // unmounted before the fixture removes its folders
        ServiceFixture::TearDown();
    }
    ZelkorAPIEvents& AddTracker(int maxBatch, float sendRate = 0.25f) {
        auto& t = rt().CreateObject("Events").AddComponent<ZelkorAPIEvents>();
        t.MaxEventBatchSize = maxBatch;
        t.EventBatchSendRate = sendRate;
        return t;
    }
    ZelkorAPIEvents& Online(int maxBatch) {
        StartClient(false);
        EXPECT_TRUE(StepUntil([this] { return NetworkChecked(); }));
        EXPECT_TRUE(ZelkorAPI::NetworkAvailable());
        return AddTracker(maxBatch);
    }
    // Every file in Cache and in the temporary folder beside it: a failed write leaves none.
    std::vector<fs::path> Written() const {
        auto files = FilesIn(CacheDir());
        for (const auto& f : FilesIn(root_ / "data" / ".partial")) files.push_back(f);
        return files;
    }
    std::string LastUpload() const {
        std::string body;
        for (const auto& r : server_.Requests())
            if (r.path == "/v3/events/batch") body = r.body;
        return body;
    }
    // Names of all files under the data directory but the disk's filler.
    std::vector<std::string> AllFiles() const {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(DataDir()))
            if (e.is_regular_file() && e.path().filename() != "filler.bin")
                names.push_back(fs::relative(e.path(), DataDir()).string());
        return names;
    }
    static std::string Big(char c) { return std::string(500, c); }

    std::unique_ptr<platform::test::SmallDisk> disk_;
};

TEST_F(CacheOnAFullDisk, EventsWaitInMemoryAndArriveWholeOnceThereIsRoom) {
    struct Case {
        const char* what;
        size_t keepFree;  // room left on the disk
        int events;       // per batch; each event carries a long text
    };
    const Case cases[] = {{"nothing left", 0, 3}, {"a page left for a larger batch", 4096, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SCOPED_TRACE(disk_->Kind());
        NewRun();
        const size_t before = server_.Count("/v3/events/batch");
        ZelkorAPIEvents& t = Online(c.events);
        ASSERT_TRUE(disk_->Fill(c.keepFree));
        for (int i = 0; i < c.events; ++i)
            t.SendCustomEvent(wire::EventType::Info, {std::to_string(i), Big('x')});
        rt().RunFrames(20);  // several tries a second apart
        EXPECT_EQ(t.EventBatchList.size(), static_cast<size_t>(c.events));
        EXPECT_TRUE(log_->Contains("event batch not written, " + std::to_string(c.events) +
                                   " events kept in memory: cannot write"));
        EXPECT_EQ(log_->Count("event batch not written"), 1u) << "reported once, not per try";
        EXPECT_TRUE(Written().empty()) << Written().front();
        EXPECT_EQ(server_.Count("/v3/events/batch"), before);
        t.SendCustomEvent(wire::EventType::Info,
                          {"late"});  // still recorded while the disk is full

        disk_->Free();
        const std::string expected = AppCustomEvent::BatchJson(t.EventBatchList);
        ASSERT_TRUE(StepUntil([&] { return t.EventBatchList.empty(); }));
        EXPECT_TRUE(log_->Contains("event batch written after "));
        ASSERT_TRUE(StepUntil([&] { return server_.Count("/v3/events/batch") == before + 1; }));
        const std::string body = LastUpload();
        EXPECT_EQ(body, expected);
        const auto batch = nlohmann::json::parse(body, nullptr, false);
        ASSERT_TRUE(batch.is_array());
        EXPECT_EQ(batch.size(), static_cast<size_t>(c.events) + 1);
        EXPECT_EQ(batch.back()["param1"], "late");
        ASSERT_TRUE(StepUntil([&] { return Written().empty(); })) << "delivered and deleted";
    }
}

TEST_F(CacheOnAFullDisk, QuittingOnAFullDiskNamesTheLostEventsAndLeavesNoPartialFile) {
    SCOPED_TRACE(disk_->Kind());
    ZelkorAPIEvents& t = AddTracker(100);
    t.StartSessionEvent();  // the session marker reaches the settings file while there is room
    t.SendCustomEvent(wire::EventType::AttractionStart, {"Manual"});
    const std::string settingsFile = rt().Settings().FilePath();
    const std::string settingsBefore = ReadFile(settingsFile);
    ASSERT_NE(settingsBefore.find("FirstSession"), std::string::npos);
    ASSERT_TRUE(disk_->Fill());
    rt().App().Quit();
    // The session end joins the two in memory; with nowhere to put them they are gone, and the
    // line says so rather than claiming they are kept.
    EXPECT_TRUE(log_->Contains("event batch not written, 3 events lost at quit: cannot write"));
    EXPECT_FALSE(log_->Contains("kept in memory"));
    EXPECT_TRUE(log_->Contains("settings: cannot write"));
    EXPECT_EQ(AllFiles(), std::vector<std::string>{"settings.txt"});
    EXPECT_EQ(ReadFile(settingsFile), settingsBefore);

    disk_->Free();
    NewRun();
    ZelkorAPIEvents& next = AddTracker(100);
    next.StartSessionEvent();
    EXPECT_EQ(next.EventBatchList[0].params[0], "FirstSession") << "that quit never reached disk";
}

TEST_F(CacheOnAFullDisk, ACacheFolderRemovedDuringAnUploadIsMadeAgainForTheNextBatch) {
    disk_->Free();  // room enough throughout: only the folder goes
    fs::create_directories(CacheDir());
    std::ofstream(CacheDir() / "ebatch-a.txt") << "[1]";
    std::ofstream(CacheDir() / "ebatch-b.txt") << "[2]";
    server_.Script("/v3/events/batch", [this](const service::test::Received&) {
        fs::remove_all(CacheDir());
        return Reply{200, "{}"};
    });
    ZelkorAPIEvents& t = Online(2);
    ASSERT_TRUE(StepUntil([&] { return log_->Contains("event cache file skipped"); }));
    EXPECT_EQ(server_.Count("/v3/events/batch"), 1u);
    server_.Script("/v3/events/batch", Reply{200, "{}"});
    t.SendCustomEvent(wire::EventType::Info, {"a"});
    t.SendCustomEvent(wire::EventType::Info, {"b"});
    ASSERT_TRUE(StepUntil([&] { return server_.Count("/v3/events/batch") == 2; }));
    EXPECT_NE(LastUpload().find(R"("param1":"b")"), std::string::npos);
    ASSERT_TRUE(StepUntil([&] { return Written().empty(); }));
    EXPECT_FALSE(log_->Contains("event batch not written"));
}

}  // namespace
}  // namespace events
