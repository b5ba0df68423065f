/*
 * Tests how a ClipPlayer moves through its clips: event firing, loop wraps, speed, queueing, clips
 * running side by side, and events that change the player in the middle of a step. Tests build a
 * player from JSON clips, start one by name and advance the runtime by chosen steps. The probe's
 * list of recorded calls then shows which events fired and in what order, while clip times and
 * curve values show where playback stands.
 */
#include <string>
#include <vector>

#include "anim_fixture.h"
#include "engine/anim/AnimationSystem.h"

using namespace engine;

namespace {

using AnimPlayerTest = AnimFixture;

// Events sit on both ends of the clip, where firing twice or not at all is easiest. The argument
// repeats the event's time, so the recorded calls read as a timeline.
const char* kOnce = R"({"name": "once", "length": 1, "events": [
    {"time": 0, "method": "Mark", "arg": "0"}, {"time": 0.25, "method": "Mark", "arg": "0.25"},
    {"time": 0.5, "method": "Mark", "arg": "0.5"}, {"time": 1, "method": "Mark", "arg": "1"}]})";

// The events are listed out of time order, yet the test below expects "0" first, so playback has
// to follow time and not the listing.
const char* kLoop = R"({"name": "loop", "length": 1, "wrap": "loop", "events": [
    {"time": 0.5, "method": "Mark", "arg": "0.5"}, {"time": 0, "method": "Mark", "arg": "0"}]})";

// Steps the run by dt until `total` seconds have passed.
void StepFor(Runtime& rt, double dt, double total) {
    // The small margin absorbs rounding: ten additions of 0.3 may land just under 3.0, which would
    // otherwise cause an extra step. A dt above the total still gives one full step.
    for (double t = 0; t < total - 1e-9; t += dt) rt.Step(dt);
}

TEST_F(AnimPlayerTest, OnceClipFiresEveryEventExactlyOnceInTimeOrder) {
    // Steps that land on events, step over them, and skip several at once.
    for (double dt : {0.125, 0.25, 0.3, 0.5, 1.0, 5.0}) {
        SCOPED_TRACE(dt);
        // A fresh runtime per step size starts playback from zero. The registration made in SetUp
        // belonged to the earlier runtime, so the probe type must be registered again before Clip
        // parses.
        MakeRuntime();
        rt().Types().Register<AnimProbe>("AnimProbe");
        ClipPlayer& player = MakePlayer({Clip(kOnce)});
        player.Play("once");
        StepFor(rt(), dt, 3.0);
        EXPECT_EQ(probe_->calls, (std::vector<std::string>{"0", "0.25", "0.5", "1"}));
        EXPECT_FALSE(player.IsPlaying());
    }
}

TEST_F(AnimPlayerTest, LoopClipFiresAgainOnEachWrap) {
    // 2.25 s of a 1 s loop: the events at 0 and 0.5 come round three and two times.
    const std::vector<std::string> expected{"0", "0.5", "0", "0.5", "0"};
    // The last size covers the whole time in one step, crossing two wraps at once; it must give
    // the same calls as eighteen steps of 0.125.
    for (double dt : {0.125, 0.25, 0.75, 2.25}) {
        SCOPED_TRACE(dt);
        MakeRuntime();
        rt().Types().Register<AnimProbe>("AnimProbe");
        ClipPlayer& player = MakePlayer({Clip(kLoop)});
        player.Play("loop");
        StepFor(rt(), dt, 2.25);
        EXPECT_EQ(probe_->calls, expected);
        // Clip time is kept within the loop: 2.25 s leaves 0.25 after two wraps.
        EXPECT_FLOAT_EQ(player.ClipTime("loop"), 0.25f);
        EXPECT_TRUE(player.IsPlaying("loop"));
    }
}

TEST_F(AnimPlayerTest, LoopWrapSamplesCurvesInsideTheLoop) {
    auto clip = Clip(R"({"name": "spin", "length": 2, "wrap": "loop", "curves": [
        {"component": "AnimProbe", "field": "value", "keys": [[0, 0], [2, 20]]}]})");
    ClipPlayer& player = MakePlayer({clip});
    player.Play("spin");
    rt().Step(1.5);
    EXPECT_FLOAT_EQ(probe_->value, 15.0f);
    rt().Step(1.0);  // 2.5 s: half a second into the second loop
    EXPECT_FLOAT_EQ(probe_->value, 5.0f);
}

TEST_F(AnimPlayerTest, EventsFollowSpeedAndTimeScale) {
    ClipPlayer& player = MakePlayer({Clip(kOnce)});
    player.SetSpeed(2);
    player.Play("once");
    rt().Step(0.125);  // 0.25 s of clip time
    EXPECT_EQ(probe_->calls, (std::vector<std::string>{"0", "0.25"}));
    rt().GetTime().SetTimeScale(0);
    // Frames keep running at time scale 0 but add no clip time, so no further event fires.
    rt().RunFrames(4);
    EXPECT_EQ(probe_->calls.size(), 2u);
    EXPECT_FLOAT_EQ(player.ClipTime("once"), 0.25f);
}

TEST_F(AnimPlayerTest, QueueWaitsForTheCurrentClipsToEnd) {
    auto a = Clip(
        R"({"name": "a", "length": 1, "events": [{"time": 1, "method": "Mark", "arg": "a end"}]})");
    auto b = Clip(
        R"({"name": "b", "length": 0.5, "events": [{"time": 0, "method": "Mark", "arg": "b start"}]})");
    ClipPlayer& player = MakePlayer({a, b});
    player.Play("a");
    rt().Step(0.5);
    // PlayNow leaves "a" running. "b" is 0.5 s long and starts when "a" is at 0.5, so the queue
    // has to wait for two clips that finish in the same step.
    player.PlayNow("b");  // ends at 1.0 together with a
    player.Queue("a");
    EXPECT_EQ(player.QueuedCount(), 1u);
    rt().Step(0.25);
    EXPECT_EQ(player.QueuedCount(), 1u);  // a and b still play
    EXPECT_EQ(player.PlayingCount(), 2);
    rt().Step(0.25);  // a and b end; the queued a starts from its beginning
    EXPECT_EQ(player.QueuedCount(), 0u);
    EXPECT_TRUE(player.IsPlaying("a"));
    EXPECT_FLOAT_EQ(player.ClipTime("a"), 0.0f);
    EXPECT_FALSE(player.IsPlaying("b"));
    rt().Step(1.0);
    // The queued run of "a" gets its full second, which accounts for the second "a end".
    EXPECT_EQ(probe_->calls, (std::vector<std::string>{"b start", "a end", "a end"}));
}

TEST_F(AnimPlayerTest, QueueWithNothingPlayingStartsAtOnce) {
    ClipPlayer& player = MakePlayer({Clip(kOnce)});
    EXPECT_TRUE(player.Queue("once"));
    EXPECT_TRUE(player.IsPlaying("once"));
    EXPECT_EQ(player.QueuedCount(), 0u);
}

TEST_F(AnimPlayerTest, PlayNowRunsCopiesAlongsideAndPlayStopsThem) {
    ClipPlayer& player = MakePlayer({Clip(kOnce), Clip(kLoop)});
    player.Play("loop");
    rt().Step(0.25);
    player.PlayNow("once");
    rt().Step(0.25);
    player.PlayNow("once");  // a second copy, half a second behind the first
    EXPECT_EQ(player.PlayingCount(), 3);
    EXPECT_FLOAT_EQ(player.ClipTime("loop"), 0.5f);  // undisturbed
    // Events fire during a step, not inside PlayNow, so the second copy's event at 0 is recorded
    // here.
    rt().Step(0.25);
    int zeros = 0;
    for (const auto& c : probe_->calls) zeros += c == "0";
    EXPECT_EQ(zeros, 3);  // the loop's start and one per copy
    player.Queue("once");
    // Play clears the copies and the queue, and restarts "loop" although that clip was already
    // running.
    EXPECT_TRUE(player.Play("loop"));
    EXPECT_EQ(player.PlayingCount(), 1);
    EXPECT_EQ(player.QueuedCount(), 0u);
    EXPECT_FLOAT_EQ(player.ClipTime("loop"), 0.0f);  // from the start again
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
}

TEST_F(AnimPlayerTest, UnknownClipNamesWarnAndChangeNothing) {
    ClipPlayer& player = MakePlayer({Clip(kLoop)});
    player.Play("loop");
    EXPECT_FALSE(player.Play("nope"));
    EXPECT_FALSE(player.Queue("nope"));
    EXPECT_FALSE(player.PlayNow("nope"));
    EXPECT_TRUE(player.IsPlaying("loop"));
    // One warning per failed call; unlike an event without a receiver, a repeated unknown clip
    // name isn't silenced.
    EXPECT_EQ(log_->Count("unknown clip 'nope'"), 3u);
}

TEST_F(AnimPlayerTest, EventCallsEveryComponentWithTheOperationAndWarnsOnceForNone) {
    auto clip = Clip(R"({"name": "c", "length": 1, "wrap": "loop", "events": [
        {"time": 0.5, "method": "Hit", "arg": 2}, {"time": 0.75, "method": "Nobody"}]})");
    ClipPlayer& player = MakePlayer({clip});
    auto& second = player.Owner().AddComponent<AnimProbe>();
    player.Play("c");
    // One step covers two loops, so Hit comes due at 0.5 and 1.5. Nobody comes due twice as well
    // but is reported once. The JSON integer 2 reaches Hit as a float, and std::to_string prints
    // six decimals.
    rt().Step(2.0);
    EXPECT_EQ(probe_->calls, (std::vector<std::string>{"hit 2.000000", "hit 2.000000"}));
    EXPECT_EQ(second.calls.size(), 2u);
    EXPECT_EQ(log_->Count("'Nobody'"), 1u);
}

TEST_F(AnimPlayerTest, EventThatDestroysThePlayerStopsItsClipCleanly) {
    auto clip = Clip(R"({"name": "c", "length": 1, "events": [
        {"time": 0.25, "method": "Kill"}, {"time": 0.5, "method": "Mark", "arg": "after"}]})");
    ClipPlayer& player = MakePlayer({clip});
    std::vector<std::string> calls;
    // The probe dies with its object during the step, so the calls have to be read from a list
    // outside it; probe_ must not be used after that.
    probe_->sink = &calls;
    player.Play("c");
    Ref<SceneObject> owner(player.Owner());
    rt().Step(1.0);  // both events in one step: the second must not reach a dying object
    EXPECT_FALSE(owner);
    EXPECT_EQ(calls, std::vector<std::string>{"kill"});
    EXPECT_FALSE(log_->Contains("'Mark'"));  // not even tried on the dying object
    EXPECT_EQ(rt().Get<AnimationSystem>().PlayerCount(), 0u);
    // Further frames give a leftover reference to the destroyed player a chance to show up.
    rt().RunFrames(3);
}

TEST_F(AnimPlayerTest, EventThatPlaysAnotherClipReplacesTheRunningOne) {
    auto a = Clip(R"({"name": "a", "length": 1, "events": [
        {"time": 0.25, "method": "Swap", "arg": "b"}, {"time": 0.5, "method": "Mark", "arg": "a late"}]})");
    auto b = Clip(R"({"name": "b", "length": 1, "curves": [
        {"component": "AnimProbe", "field": "value", "keys": [[0, 7], [1, 8]]}],
        "events": [{"time": 0, "method": "Mark", "arg": "b start"}]})");
    ClipPlayer& player = MakePlayer({a, b});
    player.Play("a");
    // The swap at 0.25 ends "a" before its event at 0.5. The remaining 0.75 s isn't passed on to
    // "b": it stays at time 0, shows its first pose and fires its start event in the next step.
    rt().Step(1.0);
    EXPECT_TRUE(player.IsPlaying("b"));
    EXPECT_FALSE(player.IsPlaying("a"));
    EXPECT_FLOAT_EQ(probe_->value, 7.0f);  // b's first pose, shown at once
    rt().Step(0.5);
    EXPECT_EQ(probe_->calls, (std::vector<std::string>{"swap b", "b start"}));
    EXPECT_FLOAT_EQ(probe_->value, 7.5f);
}

TEST_F(AnimPlayerTest, EventThatReplacesClipsMidStepStopsTheOthersPlayingAlongside) {
    // "a" swaps to "c" at 0.25 while "b" plays alongside with an event at 0.5: the swap stops
    // "b" in the same step, so its event must not fire, and "c" only starts.
    auto a = Clip(R"({"name": "a", "length": 1, "events": [
        {"time": 0.25, "method": "Swap", "arg": "c"}]})");
    auto b = Clip(R"({"name": "b", "length": 1, "events": [
        {"time": 0.5, "method": "Mark", "arg": "b"}]})");
    auto c = Clip(R"({"name": "c", "length": 2, "events": [
        {"time": 0, "method": "Mark", "arg": "c start"}, {"time": 0.5, "method": "Mark", "arg": "c"}]})");
    ClipPlayer& player = MakePlayer({a, b, c});
    player.Play("a");
    player.PlayNow("b");
    rt().Step(1.0);
    EXPECT_EQ(probe_->calls, std::vector<std::string>{"swap c"});
    EXPECT_EQ(player.PlayingCount(), 1);
    EXPECT_TRUE(player.IsPlaying("c"));
    EXPECT_FLOAT_EQ(player.ClipTime("c"), 0.0f);
    // "c" is 2 s long, so this step passes its events at 0 and 0.5 and fires them in that order.
    rt().Step(1.0);
    EXPECT_EQ(probe_->calls, (std::vector<std::string>{"swap c", "c start", "c"}));
}

TEST_F(AnimPlayerTest, MissingCurveTargetIsSkippedAndOthersStillPlay) {
    auto clip = Clip(R"({"name": "c", "length": 1, "curves": [
        {"path": "Gone", "component": "Transform", "field": "localPosition", "keys": [[0, 0, 0, 0], [1, 1, 1, 1]]},
        {"component": "AnimProbe", "field": "value", "keys": [[0, 0], [1, 1]]}]})");
    ClipPlayer& player = MakePlayer({clip});
    player.Play("c");
    // A frame lasts 0.125 s here. The missing target is looked up again on later frames but logged
    // once.
    rt().RunFrames(4);  // 0.5 s
    EXPECT_FLOAT_EQ(probe_->value, 0.5f);
    EXPECT_EQ(log_->Count("'Gone'"), 1u);
    // The target appearing later is picked up.
    SceneObject& gone = rt().CreateObject("Gone", &player.GetTransform());
    // The fifth frame brings the clip to 0.625, and the new object takes that pose directly rather
    // than starting from the first key.
    rt().Step();
    EXPECT_EQ(gone.GetTransform().LocalPosition(), Vec3(0.625f));
}

TEST_F(AnimPlayerTest, DisabledPlayerPausesAndPlayOnStartRestartsOnEnable) {
    ClipPlayer& player = MakePlayer({Clip(kLoop)});
    player.playOnStart = "loop";
    player.Play("loop");
    rt().Step(0.25);
    player.SetEnabled(false);
    rt().Step(0.25);
    // Disabling keeps the clip time instead of resetting it.
    EXPECT_FLOAT_EQ(player.ClipTime("loop"), 0.25f);
    // With playOnStart set, enabling plays that clip from the start, so the paused 0.25 is
    // dropped.
    player.SetEnabled(true);
    EXPECT_FLOAT_EQ(player.ClipTime("loop"), 0.0f);
}

}  // namespace
