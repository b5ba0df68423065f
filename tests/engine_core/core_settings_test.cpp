/*
 * Checks that settings survive a restart, which MakeRuntime plays by building a new runtime over
 * the same data folder. It also checks the two ways the file can let the store down: contents that
 * cannot be parsed, and a place that cannot be written. In both the store stays usable in memory.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include "CoreFixture.h"
#include "engine/core/SettingsStore.h"

using namespace engine;

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST_F(CoreFixture, SettingsPersistAcrossRunsWithAnyText) {
    const std::string oddKey = std::string("tab\there\nnew\\line \x01 \xc3\xa9\0end", 22);
    // The explicit length keeps the zero byte and the byte after it. The backslash followed by x41
    // is plain text and must not come back as the letter A.
    const std::string oddValue = std::string("\r\n\t\\x41\0\xff", 9);
    rt().Settings().SetFloat("ZLK_lensDistance", 0.1f + 0.2f);
    rt().Settings().SetInt("count", -42);
    rt().Settings().SetString(oddKey, oddValue);
    rt().Settings().SetString("empty", "");
    float expected = 0.1f + 0.2f;
    MakeRuntime();
    SettingsStore& s = rt().Settings();
    // Exact equality on purpose: the stored form of a float must keep enough digits to give back
    // the same value.
    EXPECT_EQ(s.GetFloat("ZLK_lensDistance"), expected);
    EXPECT_EQ(s.GetInt("count"), -42);
    EXPECT_TRUE(s.HasKey(oddKey));
    EXPECT_EQ(s.GetString(oddKey), oddValue);
    EXPECT_TRUE(s.HasKey("empty"));
    EXPECT_FALSE(s.HasKey("missing"));
    EXPECT_EQ(s.GetInt("missing", 7), 7);
    EXPECT_EQ(s.GetInt("ZLK_lensDistance", 5), 5) << "a float key read as int gives the fallback";
    s.DeleteKey("count");
    MakeRuntime();
    EXPECT_FALSE(rt().Settings().HasKey("count"));
    EXPECT_FALSE(std::filesystem::exists(rt().Settings().FilePath() + ".tmp"));
}

TEST_F(CoreFixture, CorruptSettingsStartEmptyAndAreKeptUntilTheNextWrite) {
    const std::string path = DataDir() + "/settings.txt";
    // In order: no header, a value that is not a number, a line cut short, an unknown type letter
    // and an unknown escape.
    const char* damaged[] = {"garbage", "waspparty-settings 1\nf\tkey\tnot-a-number\n",
                             "waspparty-settings 1\ni\tcut", "waspparty-settings 1\nq\tk\tv\n",
                             "waspparty-settings 1\ns\tbad\\q\tv\n"};
    for (const char* text : damaged) {
        { std::ofstream(path, std::ios::binary) << text; }
        MakeRuntime();
        EXPECT_FALSE(rt().Settings().HasKey("key"));
        EXPECT_TRUE(log_->Contains("damaged")) << text;
        EXPECT_EQ(ReadFile(path), text) << "the bad file is left alone";
    }
    // The first write replaces the damaged file, so the next run reads it without a warning.
    rt().Settings().SetInt("fresh", 1);
    MakeRuntime();
    EXPECT_EQ(rt().Settings().GetInt("fresh"), 1);
    EXPECT_EQ(log_->Count(LogLevel::Warning), 0u);
}

TEST_F(CoreFixture, UnwritableSettingsKeepValuesInMemory) {
    // A plain file takes the folder's place, so no settings file can be created beneath it.
    std::filesystem::remove_all(DataDir());
    { std::ofstream(DataDir()) << "a file where the folder should be"; }
    MakeRuntime();
    rt().Settings().SetInt("k", 3);
    EXPECT_TRUE(rt().Settings().LastWriteFailed());
    EXPECT_EQ(rt().Settings().GetInt("k"), 3);
    EXPECT_EQ(log_->Count(LogLevel::Error), 1u);
}

}  // namespace
