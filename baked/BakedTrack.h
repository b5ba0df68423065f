#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "baked/BakedTable.h"
#include "engine/core/AssetStore.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeBuilder.h"

namespace baked {

// Where the playback clock stands in a table: the two neighbouring frames and the fraction
// of the way between them.
struct BakedFramePosition {
    float numFrame = 0.0f;
    size_t i0 = 0;
    size_t i1 = 0;
    float f = 0.0f;
};

// The one playback rule of every baked track. Past the end the position is held 1.01 below
// the entry count, so the written value stays 99 % of the way into the last step.
BakedFramePosition BakedFrameAt(float now, float startTime, float deltaTime, size_t entries);

// A component that replays one property of its own object from a 60 frames per second
// table, against the scaled engine clock from the moment it first runs.
//   V: the value type; C: the component whose property is written.
template <class V, class C>
class BakedTrack : public engine::Component {
  public:
    static constexpr float kDeltaTime = 0.016666668f;

    std::vector<V> animVar;
    float deltaTime = 0.0f;
    float startTime = 0.0f;
    engine::Ref<C> comp;
    float numFrame = 0.0f;

    template <class T>
    static void DescribeTrack(engine::TypeBuilder<T>& t) {
        t.Field("deltaTime", &BakedTrack::deltaTime);
        t.Field("startTime", &BakedTrack::startTime);
        t.Field("numFrame", &BakedTrack::numFrame);
    }

    void OnFirstRun() override {
        engine::Runtime& rt = GetRuntime();
        startTime = static_cast<float>(rt.GetTime().time);
        deltaTime = kDeltaTime;
        animVar.clear();
        const std::string path = std::string("baked/") + TrackName() + ".json";
        if (auto table = BakedTable::Load(rt.Assets(), path)) {
            animVar.reserve(table->Values().size());
            for (const glm::vec4& v : table->Values()) animVar.push_back(FromTable(v));
        } else {
            rt.GetLog().Error(std::string(TrackName()) + ": no table at " + path +
                              "; the track stays still");
        }
        comp = FindComp();
        if (!comp)
            rt.GetLog().Warning(std::string(TrackName()) + ": nothing to write on object '" +
                                Owner().Name() + "'");
    }

    void OnUpdate() override {
        C* target = comp.Get();
        if (!target || animVar.empty()) return;
        const float now = static_cast<float>(GetRuntime().GetTime().time);
        const BakedFramePosition p = BakedFrameAt(now, startTime, deltaTime, animVar.size());
        numFrame = p.numFrame;
        Write(*target, Blend(animVar[p.i0], animVar[p.i1], p.f));
    }

  protected:
    virtual const char* TrackName() const = 0;
    virtual V FromTable(const glm::vec4& v) const = 0;
    virtual V Blend(const V& a, const V& b, float f) const = 0;
    virtual void Write(C& target, const V& value) = 0;
    virtual C* FindComp() { return GetComponent<C>(); }
};

}  // namespace baked
