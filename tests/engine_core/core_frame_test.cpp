/*
 * Steps a runtime frame by frame and checks the order of component hooks, frame hooks, delayed
 * calls and sequences, and how the time scale shapes the frame's delta. Recorder passes its hooks
 * to Note, which appends them with the frame number to the vector behind journal; the tests
 * compare that list after a Step. FrameOrderTest points journal at its own vector in SetUp and
 * takes it away again in TearDown.
 */
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "engine/core/DelayedCalls.h"
#include "engine/core/SequenceRunner.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/Waits.h"

using namespace engine;

namespace {

// Null outside a FrameOrderTest, and Note then records nothing.
std::vector<std::string>* journal = nullptr;

// The first run in frame 1 reads "first@1". The number comes from the current runtime, so one must
// exist while journal is set.
void Note(const std::string& what) {
    if (journal)
        journal->push_back(what + "@" + std::to_string(Runtime::Current().GetTime().frameCount));
}

class Recorder : public Component {
  public:
    // Invoke is given the text "Delayed", so the name bound here and that text must change
    // together.
    static void Describe(TypeBuilder<Recorder>& t) {
        t.Method("Delayed", &Recorder::Delayed);
        t.Method("Waiter", &Recorder::Waiter);
    }
    void OnCreated() override { Note("created"); }
    void OnEnabled() override { Note("enabled"); }
    void OnFirstRun() override {
        Note("first");
        // A zero delay still does not run inline: delayed@1 lands after update@1. The sequence
        // does start at once, so seq-start@1 comes before both.
        Invoke("Delayed", 0.0f);
        StartSequence(Waiter());
    }
    void OnUpdate() override { Note("update"); }
    void OnLateUpdate() override { Note("late"); }
    void OnGui() override { Note("gui"); }
    void OnDisabled() override { Note("disabled"); }
    void OnDestroyed() override { Note("destroyed"); }
    void Delayed() { Note("delayed"); }
    Sequence Waiter() {
        Note("seq-start");
        co_await NextFrame{};
        Note("seq-next");
        co_await EndOfFrame{};
        Note("seq-eof");
    }
};

class FrameOrderTest : public CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        rt().Types().Register<Recorder>("Recorder");
        journal = &notes;
    }
    void TearDown() override {
        // Cleared before the runtime is torn down, so a hook that fires during teardown writes
        // nothing into notes.
        journal = nullptr;
        CoreFixture::TearDown();
    }
    std::vector<std::string> notes;
};

TEST_F(FrameOrderTest, HooksRunInFrameOrder) {
    rt().AddFrameHook(FramePhase::Clips, [] { Note("clips"); });
    rt().AddFrameHook(FramePhase::Render, [] { Note("render"); });
    SceneObject& o = rt().CreateObject("o");
    o.AddComponent<Recorder>();
    // Created and enabled at once; the first run waits for the next frame.
    EXPECT_EQ(notes, (std::vector<std::string>{"created@0", "enabled@0"}));
    notes.clear();
    rt().Step();
    EXPECT_EQ(notes, (std::vector<std::string>{"first@1", "seq-start@1", "update@1", "delayed@1",
                                               "clips@1", "late@1", "render@1", "gui@1"}));
    notes.clear();
    rt().Step();
    EXPECT_EQ(notes, (std::vector<std::string>{"update@2", "seq-next@2", "clips@2", "late@2",
                                               "render@2", "gui@2", "seq-eof@2"}));
    notes.clear();
    rt().Destroy(o);
    EXPECT_TRUE(notes.empty()) << "destruction waits for the end of the frame";
    rt().Step();
    // An object on its way out gets no more per-frame hooks; its own go at the frame's end.
    EXPECT_EQ(notes,
              (std::vector<std::string>{"clips@3", "render@3", "disabled@3", "destroyed@3"}));
}

TEST_F(FrameOrderTest, InactiveObjectDefersCreationAndFirstRun) {
    SceneObject& parent = rt().CreateObject("parent");
    parent.SetActive(false);
    SceneObject& child = rt().CreateObject("child", &parent.GetTransform());
    child.AddComponent<Recorder>();
    rt().Step();
    EXPECT_TRUE(notes.empty());
    parent.SetActive(true);
    // Activation runs both hooks at once, without a Step, so they still carry frame 1.
    EXPECT_EQ(notes, (std::vector<std::string>{"created@1", "enabled@1"}));
    notes.clear();
    parent.SetActive(false);
    EXPECT_EQ(notes, (std::vector<std::string>{"disabled@1"}));
    notes.clear();
    rt().Step();
    EXPECT_TRUE(notes.empty()) << "no first run while inactive";
}

TEST_F(FrameOrderTest, DisabledComponentGetsNoEachFrameHooks) {
    SceneObject& o = rt().CreateObject("o");
    auto& r = o.AddComponent<Recorder>();
    r.SetEnabled(false);
    notes.clear();
    rt().Step();
    for (const auto& n : notes) EXPECT_EQ(n.find("update"), std::string::npos) << n;
    r.SetEnabled(true);
    notes.clear();
    rt().Step();
    ASSERT_FALSE(notes.empty());
    // Disabled before its first run, the component gets it in the first frame after it is enabled.
    EXPECT_EQ(notes[0], "first@2");
}

TEST_F(CoreFixture, TimeScaleShapesTheNextFramesDelta) {
    rt().Step();
    EXPECT_FLOAT_EQ(rt().GetTime().deltaTime, 0.125f);
    rt().GetTime().SetTimeScale(0.5f);
    // A new scale leaves the current frame's delta alone and counts from the next Step, where
    // 0.125 * 0.5 gives 0.0625.
    EXPECT_FLOAT_EQ(rt().GetTime().deltaTime, 0.125f);
    rt().Step();
    EXPECT_FLOAT_EQ(rt().GetTime().deltaTime, 0.0625f);
    EXPECT_FLOAT_EQ(rt().GetTime().unscaledDeltaTime, 0.125f);
    rt().GetTime().SetTimeScale(0.0f);
    rt().Step();
    EXPECT_EQ(rt().GetTime().deltaTime, 0.0f);
    // Scaled time adds 0.125 + 0.0625 + 0 = 0.1875, while real time adds three full steps, 0.375.
    EXPECT_DOUBLE_EQ(rt().GetTime().time, 0.1875);
    EXPECT_DOUBLE_EQ(rt().GetTime().realtimeSinceStartup, 0.375);
    EXPECT_EQ(rt().GetTime().frameCount, 3);
}

}  // namespace
