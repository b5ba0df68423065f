/*
 * Supplies the animation tests with a component to animate and a fixture that wires it up. The
 * fixture registers the probe type at set-up, because clips are parsed against the runtime's type
 * registry; a test then builds clips from JSON, hands them to a player on a new object and reads
 * the results from the probe.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/core/AssetStore.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeBuilder.h"
#include "tests/engine/EngineFixture.h"

// A component that clips animate and call: fields of each animatable kind, and operations
// that record their calls with the clip time they came at.
class AnimProbe : public engine::Component {
  public:
    static void Describe(engine::TypeBuilder<AnimProbe>& t) {
        t.Field("value", &AnimProbe::value);
        t.Field("offset", &AnimProbe::offset);
        t.Field("tint", &AnimProbe::tint);
        t.Field("flag", &AnimProbe::flag);
        t.Field("label", &AnimProbe::label);
        t.Method("Mark", &AnimProbe::Mark);
        t.Method("Hit", &AnimProbe::Hit);
        t.Method("Kill", &AnimProbe::Kill);
        t.Method("Swap", &AnimProbe::Swap);
    }
    void Mark(std::string s) { Record(s); }
    void Hit(float f) { Record("hit " + std::to_string(f)); }
    // Recorded before the destruction, so the call is noted while the probe still exists.
    void Kill() {
        Record("kill");
        GetRuntime().Destroy(Owner());
    }
    void Swap(std::string clip) {
        Record("swap " + clip);
        GetComponent<engine::ClipPlayer>()->Play(clip);
    }

    float value = 0;
    engine::Vec3 offset{0};
    engine::Vec4 tint{1};
    bool flag = false;
    std::string label;  // not animatable
    std::vector<std::string> calls;
    std::vector<std::string>* sink = nullptr;  // outlives the probe when set

  private:
    void Record(const std::string& s) {
        calls.push_back(s);
        // The sink lets a test read the calls after the probe and its own list are gone.
        if (sink) sink->push_back(s);
    }
};

class AnimFixture : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        rt().Types().Register<AnimProbe>("AnimProbe");
    }
    // A parse error fails the test but doesn't end it: the result is then null, which MakePlayer
    // skips.
    std::shared_ptr<const engine::AnimationClip> Clip(const std::string& json,
                                                      const std::string& name = "clip") {
        auto clip = engine::AnimationClip::Parse(json, rt().Types(), name);
        EXPECT_TRUE(clip) << clip.Error();
        return clip.ValueOr(nullptr);
    }
    // An object with a probe and a clip player holding the given clips.
    engine::ClipPlayer& MakePlayer(
        const std::vector<std::shared_ptr<const engine::AnimationClip>>& clips) {
        engine::SceneObject& o = rt().CreateObject("Actor");
        // Points at the probe of the latest MakePlayer call and doesn't own it.
        probe_ = &o.AddComponent<AnimProbe>();
        auto& player = o.AddComponent<engine::ClipPlayer>();
        for (const auto& c : clips)
            if (c) player.AddClip(c, c->Name());
        return player;
    }
    AnimProbe* probe_ = nullptr;
};
