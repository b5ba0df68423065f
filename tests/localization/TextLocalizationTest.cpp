/*
 * Checks how TextLocalization takes its key from a label, writes the translation back and follows
 * later table changes. SetUp loads a small table before any label exists. Each test then adds a
 * label first and the TextLocalization after it on the same object, and steps the runtime so that
 * the component's first run happens.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/canvas/Text.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "localization/ILabelText.h"
#include "localization/TextLocalization.h"
#include "localization/ZelkorLocalization.h"
#include "tests/platform/RunModules.h"

namespace localization {
namespace {

// A label that only stores its text. It counts writes, so a test can tell an untouched label from
// one that got the same text again.
class StandInLabel : public engine::Component, public ILabelText {
  public:
    std::string GetLabelText() const override { return text; }
    void SetLabelText(std::string_view t) override {
        text = std::string(t);
        ++writes;
    }
    std::string text;
    int writes = 0;
};

class TextLocalizationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::RuntimeOptions o;
        o.logToStderr = false;
        o.dataDir = ::testing::TempDir() + "/wasp-label";
        runtime_ = std::make_unique<engine::Runtime>(o, RunModules());
        // The table lives with the current runtime, so the runtime has to be created first.
        ASSERT_TRUE(ZelkorLocalization::SetLanguage(
            R"({"status":"success","data":{"start_error_http":"No connection","ok":"OK"}})"));
    }
    std::unique_ptr<engine::Runtime> runtime_;
};

TEST_F(TextLocalizationTest, AnEmptyKeyTakesTheLabelTextAndTranslatesAtTheSecondRefresh) {
    auto& o = runtime_->CreateObject("Label");
    auto& label = o.AddComponent<StandInLabel>();
    label.text = "start_error_http";
    auto& t = o.AddComponent<TextLocalization>();
    EXPECT_EQ(t.Key, "start_error_http");  // first refresh: the key only
    EXPECT_EQ(label.text, "start_error_http");
    runtime_->Step();  // first run: the second refresh
    EXPECT_EQ(label.text, "No connection");

    t.SetKey("ok");
    EXPECT_EQ(label.text, "OK");
    // An empty value leaves the label's text as it was.
    t.SetValue("");
    EXPECT_EQ(label.text, "OK");
}

TEST_F(TextLocalizationTest, FollowsTableChangesUntilDestroyed) {
    auto& o = runtime_->CreateObject("Label");
    auto& label = o.AddComponent<StandInLabel>();
    auto& t = o.AddComponent<TextLocalization>();
    // The label is empty here, so the key is set by hand before the first step.
    t.Key = "later";
    runtime_->Step();
    EXPECT_EQ(label.text, "later");  // missing: shows its key
    (void)ZelkorLocalization::SetLanguage(R"({"status":"success","data":{"later":"Now"}})");
    EXPECT_EQ(label.text, "Now");

    const int writes = label.writes;
    runtime_->Destroy(t);
    // The step lets the destruction finish before the listeners are counted.
    runtime_->Step();
    EXPECT_EQ(ZelkorLocalization::LocalizationChangedListeners(), 0u);
    (void)ZelkorLocalization::SetLanguage(R"({"status":"error"})");
    // Even an error reply notifies listeners, so one left behind would have raised the count.
    EXPECT_EQ(label.writes, writes);
}

TEST_F(TextLocalizationTest, DrivesTheEngineTextElement) {
    auto& o = runtime_->CreateObject("Label");
    auto& text = o.AddComponent<engine::Text>();
    text.text = "ok";
    o.AddComponent<TextLocalization>();
    runtime_->Step();
    EXPECT_EQ(text.text, "OK");
}

}  // namespace
}  // namespace localization
