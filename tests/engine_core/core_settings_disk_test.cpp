// The settings store with its data directory on a disk that fills up.
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "CoreFixture.h"
#include "engine/core/SettingsStore.h"
#include "tests/platform/SmallDisk.h"

using namespace engine;

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class SettingsOnAFullDisk : public CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        disk_ = std::make_unique<platform::test::SmallDisk>(DataDir());
        MakeRuntime();
    }
    void TearDown() override {
        runtime_.reset();
        disk_.reset();  // unmounted before the fixture removes its folders
        CoreFixture::TearDown();
    }
    std::vector<std::string> FilesInData() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(DataDir()))
            if (e.path().filename() != "filler.bin") names.push_back(e.path().filename().string());
        return names;
    }
    std::unique_ptr<platform::test::SmallDisk> disk_;
};

TEST_F(SettingsOnAFullDisk, AFailedSaveIsReportedAndTheOldFileStaysWhole) {
    SCOPED_TRACE(disk_->Kind());
    SettingsStore& s = rt().Settings();
    s.SetString("name", std::string(3000, 'a'));
    s.SetInt("count", 1);
    ASSERT_FALSE(s.LastWriteFailed());
    const std::string before = ReadFile(s.FilePath());

    // No room at all, then a page: too little for the new file, enough to start writing it.
    for (size_t keepFree : {size_t{0}, size_t{4096}}) {
        SCOPED_TRACE(keepFree);
        ASSERT_TRUE(disk_->Fill(keepFree));
        s.SetString("name", std::string(6000, 'b'));
        s.SetInt("count", 2);
        EXPECT_TRUE(s.LastWriteFailed());
        EXPECT_EQ(s.GetInt("count"), 2) << "kept in memory";
        EXPECT_EQ(ReadFile(s.FilePath()), before);
        EXPECT_EQ(FilesInData(), std::vector<std::string>{"settings.txt"}) << "no temporary left";
        disk_->Free();
    }
    EXPECT_EQ(log_->Count(LogLevel::Error), 1u) << "one line for a run of failed saves";
    EXPECT_TRUE(log_->Contains("settings: cannot write " + s.FilePath()));

    s.SetInt("count", 3);  // room again: everything in memory reaches the file
    EXPECT_FALSE(s.LastWriteFailed());
    MakeRuntime();
    EXPECT_EQ(rt().Settings().GetInt("count"), 3);
    EXPECT_EQ(rt().Settings().GetString("name"), std::string(6000, 'b'));
}

}  // namespace
