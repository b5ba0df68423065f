/*
 * Tests the ZelkorLocalization table on its own, without a server or cache. The fixture creates a
 * fresh runtime, captures its log and counts change notifications. The tests feed reply texts to
 * SetLanguage and then check three things together: the returned status, the table's content and
 * whether listeners were told.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/CaptureLogSink.h"
#include "engine/core/Runtime.h"
#include "localization/ZelkorLocalization.h"
#include "tests/platform/RunModules.h"

namespace localization {
namespace {

class ZelkorLocalizationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::RuntimeOptions o;
        o.logToStderr = false;
        o.dataDir = ::testing::TempDir() + "/wasp-table";
        runtime_ = std::make_unique<engine::Runtime>(o, RunModules());
        log_ = std::make_shared<engine::CaptureLogSink>();
        runtime_->GetLog().AddSink(log_);
        // Subscribed after the runtime is created and before any load, so changes_ counts each
        // notification of the test.
        ZelkorLocalization::SubscribeLocalizationChanged([this] { ++changes_; });
    }
    std::unique_ptr<engine::Runtime> runtime_;
    std::shared_ptr<engine::CaptureLogSink> log_;
    int changes_ = 0;
};

TEST_F(ZelkorLocalizationTest, AMissingKeyReadsAsItselfWithAWarningEachTime) {
    EXPECT_TRUE(ZelkorLocalization::Keys().empty());
    EXPECT_EQ(ZelkorLocalization::Get("menu_title"), "menu_title");
    EXPECT_EQ(ZelkorLocalization::Get("menu_title"), "menu_title");
    // The warning is repeated for each lookup and not only given once per key.
    EXPECT_EQ(log_->Count("Localization key not found: 'menu_title'"), 2u);
    EXPECT_EQ(log_->Count(engine::LogLevel::Warning), 2u);
    EXPECT_FALSE(ZelkorLocalization::GetAll("menu_title").has_value());
    EXPECT_FALSE(ZelkorLocalization::Exists("menu_title"));
    EXPECT_EQ(log_->Count("menu_title"), 2u);  // GetAll and Exists stay quiet
}

TEST_F(ZelkorLocalizationTest, LoadsTextsTurningBackslashNIntoLineBreaks) {
    // "a" decodes to a backslash and an n, which the loader turns into a line break; "b" already
    // decodes to a real one. "c" shows that the pair is replaced wherever it stands.
    ASSERT_TRUE(ZelkorLocalization::SetLanguage(
        R"({"status":"success","data":{"a":"one\\ntwo","b":"x\ny","n":5,"t":true,"c":"C:\\new"}})"));
    EXPECT_EQ(changes_, 1);
    EXPECT_EQ(ZelkorLocalization::Get("a"), "one\ntwo");
    EXPECT_EQ(ZelkorLocalization::Get("b"), "x\ny");
    EXPECT_EQ(ZelkorLocalization::Get("n"), "5");
    EXPECT_EQ(ZelkorLocalization::Get("t"), "true");
    // In C++ this too is "C:", a line break and "ew": the path's backslash and n were taken for a
    // line break.
    EXPECT_EQ(ZelkorLocalization::Get("c"), "C:\new");
    auto keys = ZelkorLocalization::Keys();
    EXPECT_EQ(keys.size(), 5u);
    keys.clear();
    EXPECT_EQ(ZelkorLocalization::Keys().size(), 5u);  // a copy
}

TEST_F(ZelkorLocalizationTest, ANonSuccessReplyOnlyNotifies) {
    // Such a reply counts as handled: it returns success and notifies, but its "data" is ignored.
    EXPECT_TRUE(ZelkorLocalization::SetLanguage(R"({"status":"error","data":{"a":"1"}})"));
    EXPECT_EQ(changes_, 1);
    EXPECT_TRUE(ZelkorLocalization::Keys().empty());
}

TEST_F(ZelkorLocalizationTest, UnreadableRepliesAreErrorsWithoutNotification) {
    // In order: no JSON, no status, no data, data that is an array, and an array at the top.
    for (const char* bad : {"not json", R"({"data":{"a":"1"}})", R"({"status":"success"})",
                            R"({"status":"success","data":[1]})", "[]"}) {
        const engine::Status loaded = ZelkorLocalization::SetLanguage(bad);
        EXPECT_FALSE(loaded) << bad;
        EXPECT_FALSE(loaded.Error().empty()) << bad;
    }
    EXPECT_EQ(changes_, 0);
    EXPECT_TRUE(ZelkorLocalization::Keys().empty());
}

TEST_F(ZelkorLocalizationTest, ADuplicateKeyStopsTheLoadAtThatKey) {
    ASSERT_TRUE(
        ZelkorLocalization::SetLanguage(R"({"status":"success","data":{"a":"1","b":"2"}})"));
    // "a" clashes with the first load, because a load adds to the table and does not clear it.
    // Keys are taken in the reply's order: "c" is added, "a" stops the load and keeps "1", and "d"
    // is not reached.
    const engine::Status loaded = ZelkorLocalization::SetLanguage(
        R"({"status":"success","data":{"c":"3","a":"changed","d":"4"}})");
    EXPECT_FALSE(loaded);
    EXPECT_NE(loaded.Error().find("'a'"), std::string::npos);
    EXPECT_EQ(ZelkorLocalization::Get("a"), "1");
    EXPECT_TRUE(ZelkorLocalization::Exists("c"));
    EXPECT_FALSE(ZelkorLocalization::Exists("d"));
    // The one notification came from the first load; the stopped load sent none, although it had
    // added "c".
    EXPECT_EQ(changes_, 1);
}

}  // namespace
}  // namespace localization
